// Web sign-in and the sign-in flow against the stand-in acting as the
// providers: a browser without a window follows their redirect pages.
#include "api/APIClient.h"
#include "app/AuthViewModel.h"
#include "auth/AppleNonce.h"
#include "app/LoginFlow.h"
#include "auth/SocialAuthService.h"
#include "organizations/OrganizationManager.h"
#include "platform/SecretStore.h"
#include "AuthService.h"
#include "RedirectBackend.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

namespace {

QJsonObject jsonOf(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

// Each call of the factory makes a new back end, but the list of visited addresses is static, so
// init() has to empty it between tests.
WebAuthBackendFactory browser() {
  return [] { return std::make_unique<test::RedirectBackend>(); };
}

// The back end reports the given kind without loading a page. Its message, "page failed", must not
// reach the user: brokenWindowShowsProviderText expects the provider's own text instead.
WebAuthBackendFactory fixed(WebAuthBackend::Outcome::Kind kind) {
  return [kind] { return std::make_unique<test::FixedOutcomeBackend>(WebAuthBackend::Outcome{kind, {}, QStringLiteral("page failed")}); };
}

}  // namespace

class WebSignInTest : public QObject {
  Q_OBJECT

  StandInServer server;
  // Not owned here. init() points it at the service it has just installed, so it must not be used
  // before init() has run.
  standin::AuthService* accounts = nullptr;
  // make() hands this to the service, so a test that wants other values must change them before it
  // calls make().
  SocialAuthConfig config;

  // The flow is built on references to the other two objects. Members are destroyed in reverse
  // order, so the flow goes first, and the unique_ptrs keep the addresses stable when the fixture
  // is returned by value. Keep flow as the last member.
  struct Fixture {
    std::unique_ptr<AuthViewModel> auth;
    std::unique_ptr<SocialAuthService> social;
    std::unique_ptr<LoginFlow> flow;
  };

  Fixture make(WebAuthBackendFactory backend) {
    Fixture f;
    AuthViewModel::Dependencies d;
    // Several tests expect exactly zero requests, so building the view model must not start any
    // work of its own.
    d.startLaunchCheck = false;
    f.auth = std::make_unique<AuthViewModel>(std::move(d));
    f.social = std::make_unique<SocialAuthService>(config, std::move(backend));
    f.flow = std::make_unique<LoginFlow>(*f.auth, *f.social, systemRandomBytes());
    return f;
  }

  // What the keyring holds once every write asked for so far has reached it.
  std::optional<QString> storedSecret() const {
    // Token writes finish later than setAuthToken() or a sign-in returns. Reading without this
    // wait could see the state before the last write.
    test::wait(APIClient::shared().tokenStoreIdle());
    const auto bytes = SecretStore::system()->read(APIClient::keychainService, APIClient::keychainAccount);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    // Set only after listen(), since the address includes the port the server is listening on.
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
  }

  void init() {
    // Clearing comes before installing, otherwise the fresh provider and sign-in routes would be
    // removed as well. This also undoes pages and replies that an earlier test replaced.
    server.clearRoutes();
    accounts = &standin::installAuthService(server);
    qputenv("ZORVA_AUTH_PROVIDER_URL", accounts->providersURL().toUtf8());
    config = SocialAuthConfig::standard();
    config.vkAppId = QStringLiteral("51234567");
    // The client is a process-wide singleton, so the token of the previous test's sign-in would
    // otherwise still be set.
    APIClient::shared().setAuthToken(std::nullopt);
    OrganizationManager::shared().reset();
    // Emptied after the resets above, so that nothing they might send is counted by the test.
    server.clearRequests();
    test::RedirectBackend::visited().clear();
  }

  // Shows which address comes from which variable: the Google page lies under the provider
  // address, while the VK redirect lies under the service's own API address.
  void configFromEnvironment() {
    QCOMPARE(config.serviceBaseURL, server.apiBaseURL());
    QCOMPARE(config.googleAuthorizationEndpoint.toString(), accounts->providersURL() + "/google/o/oauth2/v2/auth");
    QCOMPARE(config.vkRedirectURI(), server.apiBaseURL() + "/auth/vk/mobile-callback");
  }

  // One whole sign-in per provider; nothing secret reaches the log.
  void providerSignIn_data() {
    QTest::addColumn<QString>("provider");
    for (const char* p : {"email", "google", "vk", "yandex", "apple"}) QTest::newRow(p) << QString::fromLatin1(p);
  }
  // Each branch signs in through one provider, checks the request body the service received and
  // adds its secret values to a list. The common part then checks the session, the stored token
  // and that no log line contains any of those values.
  void providerSignIn() {
    QFETCH(QString, provider);
    auto f = make(browser());
    test::LogCapture log;
    QStringList secrets;
    if (provider == QLatin1String("email")) {
      f.flow->setEmailInput(QStringLiteral("anna@zorva.local"));
      test::wait(f.flow->runSubmitEmail());
      QCOMPARE(f.flow->currentScreen(), LoginFlow::Screen::Code);
      // E-mail is the one sign-in here with two steps and no browser: the first request moves to
      // the code screen, and the code completes it.
      test::wait(f.flow->runCompleteCode(standin::AuthService::demoCode));
    } else if (provider == QLatin1String("google")) {
      test::wait(f.flow->runGoogleSignIn());
      const QJsonObject body = jsonOf(server.requestsTo(QStringLiteral("/auth/google")).value(0).body);
      QVERIFY(body.value(QStringLiteral("code")).toString().startsWith(QLatin1String("google-code-")));
      // The redirect address goes along with the code because OAuth requires the exchange to name
      // the same address as the authorization request.
      QCOMPARE(body.value(QStringLiteral("redirectUri")).toString(), config.googleRedirectURI());
      QVERIFY(!body.contains(QStringLiteral("idToken")));
      secrets << body.value(QStringLiteral("code")).toString();
    } else if (provider == QLatin1String("vk")) {
      test::wait(f.flow->runVKSignIn());
      const QJsonObject body = jsonOf(server.requestsTo(QStringLiteral("/auth/vk")).value(0).body);
      const auto page = server.requestsTo(QStringLiteral("/providers/vk/auth")).value(0);
      // The uuid in the service request must be the one the page was opened with. It ties the
      // silent token to this attempt.
      QCOMPARE(body.value(QStringLiteral("uuid")).toString(), page.query.queryItemValue(QStringLiteral("uuid")));
      // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12. A lower-case uuid, which QUuid
      // gives by default, would fail here.
      QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                  .match(body.value(QStringLiteral("uuid")).toString())
                  .hasMatch());
      QCOMPARE(body.value(QStringLiteral("firstName")).toString(), QStringLiteral("Иван"));
      QCOMPARE(body.value(QStringLiteral("lastName")).toString(), QStringLiteral("Петров"));
      QVERIFY(!body.contains(QStringLiteral("isTrusted")));
      secrets << body.value(QStringLiteral("silentToken")).toString();
    } else if (provider == QLatin1String("yandex")) {
      test::wait(f.flow->runYandexSignIn());
      const QJsonObject body = jsonOf(server.requestsTo(QStringLiteral("/auth/yandex")).value(0).body);
      QVERIFY(body.value(QStringLiteral("oauthToken")).toString().startsWith(QLatin1String("yandex-")));
      secrets << body.value(QStringLiteral("oauthToken")).toString();
    } else {
      test::wait(f.flow->runAppleSignIn());
      const QJsonObject body = jsonOf(server.requestsTo(QStringLiteral("/auth/apple")).value(0).body);
      const auto page = server.requestsTo(QStringLiteral("/providers/apple/auth/authorize")).value(0);
      // The same hashed nonce went to Apple and to the service; the raw one to neither.
      const QString hashed = page.query.queryItemValue(QStringLiteral("nonce"));
      // SHA-256 gives 32 bytes, which is 64 hexadecimal digits. Another length would mean that
      // something other than the hash was sent.
      QCOMPARE(hashed.size(), 64);
      QCOMPARE(body.value(QStringLiteral("nonce")).toString(), hashed);
      // The raw nonce is dropped once it has been used, so that a later answer cannot be paired
      // with it.
      QVERIFY(!f.flow->currentNonce());
      QVERIFY(body.value(QStringLiteral("userID")).toString().startsWith(QLatin1String("001234.")));
      secrets << body.value(QStringLiteral("identityToken")).toString();
    }
    QVERIFY2(f.auth->isAuthenticated(), qPrintable(f.auth->errorMessageText()));
    QVERIFY(!f.auth->errorMessage());
    if (provider == QLatin1String("vk") || provider == QLatin1String("yandex")) {
      // The "opening" line names the page only: not the state, not the query.
      const auto page = server.requestsTo(provider == QLatin1String("vk") ? QStringLiteral("/providers/vk/auth")
                                                                          : QStringLiteral("/providers/yandex/authorize"))
                            .value(0);
      const QString state = page.query.queryItemValue(QStringLiteral("state"));
      QVERIFY(!state.isEmpty());
      secrets << state;
      const QStringList opening = log.lines().filter(QStringLiteral(": opening "));
      // Exactly one line is expected, so a missing line fails here rather than letting the check
      // on its content pass over nothing.
      QCOMPARE(opening.size(), 1);
      QVERIFY2(!opening.first().contains(QLatin1Char('?')), qPrintable(opening.first()));
    }
    const auto token = storedSecret();
    // The keyring must hold a token the service knows, not just some token. The optional is tested
    // first because it is dereferenced right after.
    QVERIFY(token && accounts->hasSession(*token));
    secrets << *token;
    for (const QString& line : log.lines()) {
      // Every string contains the empty string, so a secret that stayed empty because its field
      // was missing fails here too instead of being skipped.
      for (const QString& secret : secrets) QVERIFY2(!line.contains(secret), qPrintable(line));
      // The look-arounds match 2468 only when no digit touches it: "code 2468" fails the test,
      // while 124680 does not, so longer numbers in the log cause no false alarm.
      QVERIFY2(!QRegularExpression(QStringLiteral("(?<!\\d)2468(?!\\d)")).match(line).hasMatch(), qPrintable(line));
    }
    // Every web sign-in sent a state and got it back.
    for (const QUrl& visited : test::RedirectBackend::visited()) {
      // Only provider pages are checked. The browser also passes through other addresses on its
      // way, and for e-mail the list has no provider page at all.
      if (visited.path().startsWith(QLatin1String("/providers")))
        QVERIFY(!QUrlQuery(visited).queryItemValue(QStringLiteral("state")).isEmpty());
    }
  }

  void callbackWithForeignStateIsRefused_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::newRow("google") << "google" << "/providers/google/o/oauth2/v2/auth"
                            << "Не удалось войти через Google. Попробуйте другой способ.";
    QTest::newRow("vk") << "vk" << "/providers/vk/auth" << "Не удалось войти через VK. Попробуйте другой способ.";
    QTest::newRow("yandex") << "yandex" << "/providers/yandex/authorize"
                            << "Не удалось войти через Яндекс. Попробуйте другой способ.";
    QTest::newRow("apple") << "apple" << "/providers/apple/auth/authorize"
                           << "Ошибка Apple Sign-In: не удалось получить данные авторизации";
  }
  // Replaces the provider's page with one that redirects straight back with a forged state. The
  // sign-in must end with the provider's text, and the stolen value must never be sent on to the
  // service.
  void callbackWithForeignStateIsRefused() {
    QFETCH(QString, provider);
    QFETCH(QString, page);
    QFETCH(QString, text);
    // A page that answers with a callback made for some other attempt.
    server.page("GET", page, [provider](const standin::RecordedRequest& r) {
      QUrlQuery q(r.query);
      // Decoded fully because the address arrives percent-encoded inside the query and is used
      // here as the start of a new one.
      const QString redirect = q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
      QByteArray target = redirect.toUtf8();
      if (provider == QLatin1String("google")) target += "?code=stolen&state=forged";
      // The uuid is echoed correctly, so the state is the only thing wrong with this callback.
      // vkUuidMustBeTheOneSent covers the opposite case.
      if (provider == QLatin1String("vk")) target += "?token=stolen&uuid=" + q.queryItemValue(QStringLiteral("uuid")).toUtf8() + "&state=forged";
      // The Yandex token comes back in the fragment, not in the query, so its state has to be
      // checked there as well.
      if (provider == QLatin1String("yandex")) target += "#access_token=stolen&state=forged";
      if (provider == QLatin1String("apple")) target += "?id_token=a.b.c&user=001&state=forged";
      Reply reply = Reply::empty(302);
      reply.headers.append(qMakePair(QByteArray("Location"), target));
      return reply;
    });
    auto f = make(browser());
    if (provider == QLatin1String("google")) test::wait(f.flow->runGoogleSignIn());
    if (provider == QLatin1String("vk")) test::wait(f.flow->runVKSignIn());
    if (provider == QLatin1String("yandex")) test::wait(f.flow->runYandexSignIn());
    if (provider == QLatin1String("apple")) test::wait(f.flow->runAppleSignIn());
    QCOMPARE(f.auth->errorMessageText(), text);
    QVERIFY(!f.auth->isAuthenticated());
    // An error text alone would not prove the refusal came in time. The empty list shows that the
    // callback was dropped before any exchange.
    QVERIFY(server.requestsTo(QStringLiteral("/auth/") + provider).isEmpty());
  }

  // Here the state is echoed correctly and only the uuid is foreign, so a check of the state alone
  // would let this token through.
  void vkUuidMustBeTheOneSent() {
    server.page("GET", QStringLiteral("/providers/vk/auth"), [](const standin::RecordedRequest& r) {
      const QUrlQuery q(r.query);
      Reply reply = Reply::empty(302);
      reply.headers.append(qMakePair(QByteArray("Location"),
                                     q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded).toUtf8() +
                                         "?token=t&uuid=00000000-0000-0000-0000-000000000000&state=" +
                                         q.queryItemValue(QStringLiteral("state")).toUtf8()));
      return reply;
    });
    auto f = make(browser());
    test::wait(f.flow->runVKSignIn());
    QCOMPARE(f.auth->errorMessageText(), QStringLiteral("Не удалось войти через VK. Попробуйте другой способ."));
    QVERIFY(server.requestsTo(QStringLiteral("/auth/vk")).isEmpty());
  }

  void closedWindowIsSilent_data() {
    QTest::addColumn<QString>("provider");
    for (const char* p : {"google", "vk", "yandex", "apple"}) QTest::newRow(p) << QString::fromLatin1(p);
  }
  void closedWindowIsSilent() {
    QFETCH(QString, provider);
    auto f = make(fixed(WebAuthBackend::Outcome::Kind::cancelled));
    // An old text is set first, so that leaving it alone can be told from clearing it: a cancelled
    // attempt must do neither more nor less than nothing.
    f.auth->setErrorMessage(QStringLiteral("прежний текст"));
    if (provider == QLatin1String("google")) test::wait(f.flow->runGoogleSignIn());
    if (provider == QLatin1String("vk")) test::wait(f.flow->runVKSignIn());
    if (provider == QLatin1String("yandex")) test::wait(f.flow->runYandexSignIn());
    if (provider == QLatin1String("apple")) test::wait(f.flow->runAppleSignIn());
    QCOMPARE(f.auth->errorMessageText(), QStringLiteral("прежний текст"));
    QVERIFY(!f.auth->isLoading());
    QCOMPARE(server.requests().size(), 0);
    // A cancelled Apple attempt keeps its raw nonce until the next start.
    QCOMPARE(bool(f.flow->currentNonce()), provider == QLatin1String("apple"));
  }

  // A window that fails and a window that cannot be made end the same way for the user, with the
  // provider's text.
  void brokenWindowShowsProviderText() {
    auto failing = make(fixed(WebAuthBackend::Outcome::Kind::failed));
    test::wait(failing.flow->runYandexSignIn());
    QCOMPARE(failing.auth->errorMessageText(), QStringLiteral("Не удалось войти через Яндекс. Попробуйте другой способ."));
    // No back end at all: the window cannot open.
    WebAuthSession::setDefaultBackendFactory({});
    // Both the factory passed in and the process-wide default are empty now, so there is nothing
    // left to open a page with.
    auto none = make({});
    test::wait(none.flow->runVKSignIn());
    QCOMPARE(none.auth->errorMessageText(), QStringLiteral("Не удалось войти через VK. Попробуйте другой способ."));
  }

  // Feeds answers straight into handleAppleSignIn(), so no browser is needed, and follows the
  // nonce through an answer without a token, a good answer and a repeated one.
  void appleAnswerWithoutToken() {
    auto f = make({});
    f.flow->prepareNonce(QStringLiteral("raw"));
    test::wait(f.flow->handleAppleSignIn({std::nullopt, QStringLiteral("001")}));
    QCOMPARE(f.auth->errorMessageText(), QStringLiteral("Ошибка Apple Sign-In: не удалось получить токен"));
    // An answer without a token sends nothing and so does not use up the nonce. The next answer
    // can still be sent with it.
    QCOMPARE(f.flow->currentNonce(), std::optional<QString>(QStringLiteral("raw")));
    QCOMPARE(server.requests().size(), 0);
    // A second answer after the nonce was used goes out without one.
    test::wait(f.flow->handleAppleSignIn({QStringLiteral("a.b.c"), QStringLiteral("001")}));
    test::wait(f.flow->handleAppleSignIn({QStringLiteral("a.b.c"), QStringLiteral("001")}));
    const auto sent = server.requestsTo(QStringLiteral("/auth/apple"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(jsonOf(sent[0].body).value(QStringLiteral("nonce")).toString(), applenonce::sha256(QStringLiteral("raw")));
    // The key is absent, not empty: the first good answer took the nonce, and the second has none
    // to send.
    QVERIFY(!jsonOf(sent[1].body).contains(QStringLiteral("nonce")));
  }

  // ---- the screens' state machine ----

  void emailAndCodeScreens() {
    auto f = make({});
    LoginFlow& flow = *f.flow;
    test::wait(flow.runSubmitEmail());  // empty: nothing is sent
    QCOMPARE(server.requests().size(), 0);

    // An address that cannot be one is not sent; the field keeps the focus.
    flow.setEmailInput(QStringLiteral("no-at-sign"));
    flow.setIsEmailFocused(true);
    test::wait(flow.runSubmitEmail());
    QCOMPARE(server.requests().size(), 0);
    QVERIFY(flow.isEmailFocused());
    QCOMPARE(flow.emailError(), LoginFlow::invalidEmailText);
    // A malformed address is reported through emailError() next to the field. The view model's
    // message is kept for failures that come from the service.
    QVERIFY(!f.auth->errorMessage());
    flow.setEmailInput(QStringLiteral("no-at-sign@"));
    // Editing the field clears the error at once, even though the new text is still not a valid
    // address. It is judged again on submit.
    QCOMPARE(flow.emailError(), QString());

    // One the service refuses: its text, and the focus back in the field.
    server.setReply("POST", QStringLiteral("/auth/email"), Reply::json(R"({"message":"Invalid email"})", 400));
    flow.setEmailInput(QStringLiteral("refused@zorva.local"));
    test::wait(flow.runSubmitEmail());
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email")).size(), 1);
    QCOMPARE(flow.currentScreen(), LoginFlow::Screen::Main);
    QCOMPARE(f.auth->errorMessageText(), QStringLiteral("Не удалось отправить код. Проверьте email."));
    QVERIFY(flow.isEmailFocused());
    // Installed again to replace the 400 reply set above. Without it the next submit would be
    // refused too.
    standin::installAuthService(server);

    flow.setEmailInput(QStringLiteral("anna@zorva.local"));
    test::wait(flow.runSubmitEmail());
    QCOMPARE(flow.currentScreen(), LoginFlow::Screen::Code);
    QVERIFY(!f.auth->errorMessage());

    flow.setCodeInput(QStringLiteral("1111"));
    test::wait(flow.runCompleteCode(QStringLiteral("1111")));
    QCOMPARE(f.auth->errorMessageText(), QStringLiteral("Неверный код. Попробуйте ещё раз."));
    // A wrong code empties the field but stays on the code screen, so the user can type again
    // without asking for a new code.
    QCOMPARE(flow.codeInput(), QString());
    QCOMPARE(flow.currentScreen(), LoginFlow::Screen::Code);

    // Resend goes to the address the code went to, not the edited field.
    flow.setEmailInput(QStringLiteral("edited@zorva.local"));
    // Clears the earlier submits, so that value(0) below is the resend and not the first request.
    server.clearRequests();
    test::wait(flow.runResendCode());
    QCOMPARE(jsonOf(server.requestsTo(QStringLiteral("/auth/email")).value(0).body).value(QStringLiteral("email")),
             QJsonValue(QStringLiteral("anna@zorva.local")));

    flow.setCodeInput(QStringLiteral("12"));
    flow.backFromCode();
    QCOMPARE(flow.currentScreen(), LoginFlow::Screen::Email);
    QVERIFY(!f.auth->isEnterCodeStep());
    QCOMPARE(flow.codeInput(), QString());
    QCOMPARE(flow.emailInput(), QStringLiteral("edited@zorva.local"));
    // The focus does not come back in the same call but some time later, so it is checked as
    // absent first and then waited for.
    QVERIFY(!flow.isEmailFocused());
    QVERIFY(test::spinUntil([&] { return flow.isEmailFocused(); }, 20000));

    // From the e-mail screen a new code request leads to the code screen again.
    flow.setEmailInput(QStringLiteral("anna@zorva.local"));
    test::wait(flow.runSubmitEmail());
    QCOMPARE(flow.currentScreen(), LoginFlow::Screen::Code);
    flow.backFromCode();
    flow.backFromEmail();
    QCOMPARE(flow.currentScreen(), LoginFlow::Screen::Main);
    // Leaving the e-mail screen empties the address, while leaving the code screen kept it.
    QCOMPARE(flow.emailInput(), QString());

    // The code still completes the sign-in although both screens have been left: the last submit's
    // address is remembered apart from the input field.
    test::wait(flow.runCompleteCode(standin::AuthService::demoCode));
    QVERIFY(f.auth->isAuthenticated());
  }

  // Three refusals: a local file, the app's own callback scheme and a text that is not an address.
  // openURL() must return false for each of them.
  void onlyWebLinksOpen() {
    auto f = make({});
    QVERIFY(!f.flow->openURL(QStringLiteral("file:///etc/passwd")));
    QVERIFY(!f.flow->openURL(QStringLiteral("zorvaapp://auth/vk?x=1")));
    QVERIFY(!f.flow->openURL(QStringLiteral("not a url at all")));
  }
};

ZORVA_TEST_MAIN(WebSignInTest)
#include "tst_web_signin.moc"
