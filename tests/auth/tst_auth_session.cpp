// The session view model against the loopback stand-in: launch states, the
// sign-in operations with their exact requests and failure texts, sign-out,
// account deletion and the account switch.
#include "api/APIClient.h"
#include "api/APIError.h"
#include "app/AuthViewModel.h"
#include "chat/ChatService.h"
#include "cache/DataCacheManager.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "organizations/OrganizationManager.h"
#include "platform/AppInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

namespace {

// One value for how a session check ended, folded from two view model flags. Table rows carry it
// as int, a type QTest can store in a column and print as it is.
enum class State { signedIn, signedOut, offline };

// Authentication wins: the network flag is read only when nobody is signed in, so signedOut means
// neither flag is set.
State stateOf(const AuthViewModel& vm) {
  if (vm.isAuthenticated()) return State::signedIn;
  return vm.hasNetworkError() ? State::offline : State::signedOut;
}

// Bodies are compared as parsed objects, so key order and spacing don't matter while a missing or
// extra key does. Anything that isn't a JSON object becomes an empty one, so the expected text in
// a test has to be valid JSON itself.
QJsonObject jsonOf(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

// A port on which nothing listens.

}  // namespace

// The server, the shared client, the organization manager, the prefetch service and the cache live
// across all tests here, so each test depends on init() to undo what the last one left. View
// models are made per test through makeViewModel(), with refusedClient passed in where the
// connection itself has to fail.
class AuthSessionTest : public QObject {
  Q_OBJECT

  StandInServer server;
  test::RefusingPort down;  // where the refused client's service would be
  // Set again by init() for each test, because the service is installed afresh once the routes are
  // cleared. Don't carry the pointer from one test into the next.
  standin::AuthService* accounts = nullptr;
  // Built in initTestCase(). It uses the same secret store and user defaults as the shared client
  // and differs in the address it calls.
  std::unique_ptr<APIClient> refusedClient;
  // Counts organizationDidChange. Tests that switch organization during their own setup set it
  // back to 0 afterwards, so that only the step under test is counted.
  int orgNotifications = 0;

  // What the keyring holds once every write asked for so far has reached it.
  std::optional<QString> storedSecret() const {
    // Token writes finish later than the call that asks for them. Reading the store without this
    // wait could return the secret from before the last change.
    test::wait(APIClient::shared().tokenStoreIdle());
    const auto bytes = SecretStore::system()->read(APIClient::keychainService, APIClient::keychainAccount);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
  }

  // With launch set, the check starts with the view model and this returns once it has completed.
  // Without it the view model stays idle, so a test can attach spies first and count only its own
  // requests.
  std::unique_ptr<AuthViewModel> makeViewModel(bool launch, APIClient* client = nullptr) {
    AuthViewModel::Dependencies d;
    d.client = client;
    d.startLaunchCheck = launch;
    auto vm = std::make_unique<AuthViewModel>(std::move(d));
    // QVERIFY leaves the enclosing function with a bare return, which doesn't compile in a
    // function that returns a pointer, hence the void lambda. A timeout is recorded as a failure,
    // but the view model is still returned to the test.
    if (launch) [&] { QVERIFY(test::spinUntil([&] { return vm->isInitialCheckComplete(); })); }();
    return vm;
  }

  // The order matters: validateCode() takes only the code and sends the address that
  // requestEmailCode() left in the view model.
  void signInByEmail(AuthViewModel& vm, const QString& email = QStringLiteral("anna@zorva.local")) {
    test::wait(vm.requestEmailCode(email));
    test::wait(vm.validateCode(standin::AuthService::demoCode));
  }

 private Q_SLOTS:
  void initTestCase() {
    // Listening comes first because the two URLs below are built from the running server.
    QVERIFY(server.listen());
    // The shared API client and chat service read these on first use.
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
    qputenv(ChatService::socketURLEnvironment, server.webSocketURL(QString()).toString().toUtf8());
    QJsonObject info{{QStringLiteral("ZorvaAPIBaseURL"),
                      QStringLiteral("http://127.0.0.1:%1/api/v1").arg(down.port())}};
    refusedClient = std::make_unique<APIClient>(AppInfo(info), SecretStore::system(), UserDefaults::standard());
    NotificationCenter::defaultCenter().observe(notifications::organizationDidChange, this,
                                                [this](const Notification&) { ++orgNotifications; });
  }

  // Routes are cleared before the service is installed, otherwise its own routes would go too, and
  // replies overridden by the previous test end here. The request log and the counter are cleared
  // after the resets, so nothing the resets send or announce is counted in the test.
  void init() {
    server.clearRoutes();
    accounts = &standin::installAuthService(server);
    APIClient::shared().setAuthToken(std::nullopt);
    OrganizationManager::shared().reset();
    MediaPrefetchService::shared().reset();
    server.clearRequests();
    orgNotifications = 0;
  }

  // ---- launch ----

  void launchStates_data() {
    QTest::addColumn<QString>("userReply");  // "session", "none", "503", "html", "down"
    QTest::addColumn<int>("state");
    // False skips the token comparison; it doesn't assert that the token is gone. Only the row
    // that starts without a token uses it.
    QTest::addColumn<bool>("tokenKept");
    QTest::newRow("no token: refused") << "none" << int(State::signedOut) << false;
    // Only a refused connection counts as offline. A 503 or an HTML page is still an answer, so
    // those rows end signed out, yet the token survives in all three and a later check can succeed
    // with it.
    QTest::newRow("stand-in down") << "down" << int(State::offline) << true;
    QTest::newRow("503") << "503" << int(State::signedOut) << true;
    QTest::newRow("challenge page") << "html" << int(State::signedOut) << true;
    QTest::newRow("valid session") << "session" << int(State::signedIn) << true;
  }
  void launchStates() {
    QFETCH(QString, userReply);
    QFETCH(int, state);
    QFETCH(bool, tokenKept);
    if (userReply != QLatin1String("none")) APIClient::shared().setAuthToken(accounts->openSession());
    if (userReply == QLatin1String("503"))
      server.setReply("GET", QStringLiteral("/user"), Reply::json(R"({"message":"down"})", 503));
    if (userReply == QLatin1String("html"))
      server.setReply("GET", QStringLiteral("/user"), Reply::text("<html><body>Checking…</body></html>", 200, "text/html"));
    // Taken after the setup, so the comparison below shows whether the launch check itself touched
    // the token.
    const auto token = APIClient::shared().authToken();

    auto vm = makeViewModel(true, userReply == QLatin1String("down") ? refusedClient.get() : nullptr);
    QCOMPARE(int(stateOf(*vm)), state);
    QCOMPARE(vm->hasUser(), state == int(State::signedIn));
    // A failed launch check is silent: in every row the error text stays unset, the offline one
    // included, and only the state tells the outcome.
    QVERIFY(!vm->errorMessage());
    QVERIFY(!vm->isLoading());
    if (tokenKept) QCOMPARE(APIClient::shared().authToken(), token);
    if (userReply == QLatin1String("none")) {
      // Even without a token the launch check asks the service once, and it leaves the
      // Authorization header out instead of sending an empty one.
      const auto sent = server.requestsTo(QStringLiteral("/user"));
      QCOMPARE(sent.size(), 1);
      QVERIFY(!sent.first().hasHeader("Authorization"));
    }
  }

  void launchWithLostOrganization() {
    APIClient::shared().setAuthToken(accounts->openSession());
    // This id is not among the demo user's organizations, so the session check has to drop it. The
    // switch announces a change of its own, which is why the counter is zeroed before the view
    // model is made.
    OrganizationManager::shared().switchToOrganization(QStringLiteral("org-gone"));
    orgNotifications = 0;
    auto vm = makeViewModel(true);
    QVERIFY(vm->isAuthenticated());
    QVERIFY(!OrganizationManager::shared().currentOrganizationId());
    QCOMPARE(orgNotifications, 1);
    // The prefetch of the signed-in session has started once.
    QVERIFY(MediaPrefetchService::shared().hasPrefetched());

    // A held organization that is still the user's stays, without a notification.
    OrganizationManager::shared().switchToOrganization(QStringLiteral("org-demo"));
    orgNotifications = 0;
    auto second = makeViewModel(true);
    QCOMPARE(OrganizationManager::shared().currentOrganizationId(), std::optional<QString>(QStringLiteral("org-demo")));
    QCOMPARE(orgNotifications, 0);
    QCOMPARE(second->accountTypeLabel(), QStringLiteral("Корпоративный"));
  }

  void offlineRetryLeavesOffline() {
    auto vm = makeViewModel(true, refusedClient.get());
    QCOMPARE(int(stateOf(*vm)), int(State::offline));
    // With the error shown, an offline check sets both the flag and the text.
    test::wait(vm->checkAuth(true));
    QVERIFY(vm->hasNetworkError());
    QCOMPARE(vm->errorMessageText(), QStringLiteral("Ошибка авторизации. Попробуйте войти снова."));
    // The spy is attached after the first two checks, so it sees only the retry, which starts with
    // the flag already set.
    QSignalSpy networkFlag(vm.get(), &AuthViewModel::hasNetworkErrorChanged);
    test::wait(vm->retryConnection());
    QCOMPARE(networkFlag.count(), 2);  // cleared, then set again by the check
  }

  // ---- sign-in: exact requests ----

  void emailSignIn() {
    auto vm = makeViewModel(false);
    QSignalSpy loading(vm.get(), &AuthViewModel::isLoadingChanged);
    test::wait(vm->requestEmailCode(QStringLiteral(" Anna@Zorva.local ")));
    QCOMPARE(vm->email(), QStringLiteral(" Anna@Zorva.local "));
    QVERIFY(vm->isEnterCodeStep());
    QVERIFY(!vm->errorMessage());
    // One change to true and one back to false: the whole request is a single loading span.
    QCOMPARE(loading.count(), 2);

    // Drops the code request from the log, so the counts below cover only the verification and the
    // session check that follows it.
    server.clearRequests();
    // The stand-in knows the address as typed, blanks included.
    test::wait(vm->validateCode(standin::AuthService::demoCode));
    const auto verify = server.requestsTo(QStringLiteral("/auth/email/verify"));
    QCOMPARE(verify.size(), 1);
    QCOMPARE(jsonOf(verify.first().body),
             jsonOf(R"({"email":" Anna@Zorva.local ","code":"2468","isTrusted":true})"));
    QVERIFY(vm->isAuthenticated());
    QVERIFY(!vm->isLoading());
    // Signing in doesn't leave the code step; signOutIsLocal() shows that logout() clears it.
    QVERIFY(vm->isEnterCodeStep());
    QVERIFY(storedSecret());
    QVERIFY(accounts->hasSession(*storedSecret()));
    // The session check went out with the new token.
    const auto user = server.requestsTo(QStringLiteral("/user"));
    QCOMPARE(user.size(), 1);
    QCOMPARE(user.first().header("Authorization"), "Bearer " + storedSecret()->toUtf8());
  }

  void providerRequests_data() {
    // Picks the call to make in providerRequests(). The names with a suffix, such as "vk names",
    // choose other arguments for the same endpoint.
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("google") << "google" << "/auth/google"
                            << QByteArray(R"({"code":"4/0A","redirectUri":"com.x:/oauth2callback","isTrusted":true})");
    // An optional argument that is absent must be missing from the body, not sent as null: the
    // whole object is compared, so a "firstName" key with null would fail this row. The VK bodies
    // also carry no isTrusted, unlike the other providers.
    QTest::newRow("vk") << "vk" << "/auth/vk" << QByteArray(R"({"silentToken":"vk1","uuid":"U-1"})");
    QTest::newRow("vk with names") << "vk names" << "/auth/vk"
                                   << QByteArray(R"({"silentToken":"vk1","uuid":"U-1","firstName":"И","lastName":"П"})");
    QTest::newRow("yandex") << "yandex" << "/auth/yandex" << QByteArray(R"({"oauthToken":"y1","isTrusted":true})");
    QTest::newRow("apple") << "apple" << "/auth/apple"
                           << QByteArray(R"({"identityToken":"a.b.c","userID":"001.x","nonce":"ab","isTrusted":true})");
    QTest::newRow("apple without nonce") << "apple no nonce" << "/auth/apple"
                                         << QByteArray(R"({"identityToken":"a.b.c","userID":"001.x","isTrusted":true})");
  }
  void providerRequests() {
    QFETCH(QString, provider);
    QFETCH(QString, endpoint);
    QFETCH(QByteArray, body);
    auto vm = makeViewModel(false);
    if (provider == QLatin1String("google"))
      test::wait(vm->loginWithGoogle(std::nullopt, QStringLiteral("4/0A"), QStringLiteral("com.x:/oauth2callback")));
    else if (provider == QLatin1String("vk"))
      test::wait(vm->loginWithVK(QStringLiteral("vk1"), QStringLiteral("U-1"), std::nullopt, std::nullopt));
    else if (provider == QLatin1String("vk names"))
      test::wait(vm->loginWithVK(QStringLiteral("vk1"), QStringLiteral("U-1"), QStringLiteral("И"), QStringLiteral("П")));
    else if (provider == QLatin1String("yandex"))
      test::wait(vm->loginWithYandex(QStringLiteral("y1")));
    else
      test::wait(vm->loginWithApple(QStringLiteral("a.b.c"), QStringLiteral("001.x"),
                                    provider == QLatin1String("apple") ? std::optional(QStringLiteral("ab"))
                                                                       : std::nullopt));
    const auto sent = server.requestsTo(endpoint);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(jsonOf(sent.first().body), jsonOf(body));
    QVERIFY(vm->isAuthenticated());
    QVERIFY(!vm->isLoading());
  }

  // ---- sign-in: failure texts ----

  void failureTexts_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");  // a trailing "*" matches a prefix with something after it
    // The "long" reply sends 300 characters and the message may show only the first 120, so this
    // is the expected tail after "сервер ответил 500. ".
    const QString long120 = QString(120, QLatin1Char('x'));
    const QStringList replies{QStringLiteral("400"),     QStringLiteral("401"),  QStringLiteral("404"),
                              QStringLiteral("500"),     QStringLiteral("502"),  QStringLiteral("long"),
                              QStringLiteral("refused"), QStringLiteral("html"), QStringLiteral("undecodable")};
    // Texts are matched to replies by position, so every list passed in needs nine entries in the
    // order of replies. For example, index 4 is always the 502 row. Adding or moving a reply means
    // changing each list.
    auto rows = [&](const QString& op, const QStringList& texts) {
      for (int i = 0; i < replies.size(); ++i)
        QTest::addRow("%s %s", qPrintable(op), qPrintable(replies[i])) << op << replies[i] << texts[i];
    };
    const QString sendCode = QStringLiteral("Не удалось отправить код. Проверьте email.");
    // Whatever goes wrong while asking for a code, the text is the same.
    rows(QStringLiteral("email"), QStringList(replies.size(), sendCode));
    const QString wrong = QStringLiteral("Неверный код. Попробуйте ещё раз.");
    const QString server5 = QStringLiteral("Ошибка сервера. Попробуйте позже.");
    // Here 400 and 401 read as a wrong code, and 404, 500, 502 and the long 500 as a server error.
    // A refused connection, the HTML page and the undecodable reply fall back to the wrong-code
    // text.
    rows(QStringLiteral("verify"), {wrong, wrong, server5, server5, server5, server5, wrong, wrong, wrong});
    rows(QStringLiteral("google"),
         QStringList(replies.size(), QStringLiteral("Не удалось войти через Google. Попробуйте другой способ.")));
    // These three share one pattern: a service error is quoted after the prefix with its status
    // and message, and the generic name is used where there is nothing to quote.
    for (const auto& [op, prefix, generic] :
         {std::tuple{QStringLiteral("vk"), QStringLiteral("VK: "), QStringLiteral("VK")},
          std::tuple{QStringLiteral("yandex"), QStringLiteral("Яндекс: "), QStringLiteral("Яндекс")},
          std::tuple{QStringLiteral("apple"), QStringLiteral("Apple: "), QStringLiteral("Apple")}}) {
      const QString failed = QStringLiteral("Не удалось войти через %1. Попробуйте другой способ.").arg(generic);
      rows(op, {prefix + QStringLiteral("сервер ответил 400. Плохой запрос"),
                prefix + QStringLiteral("сервер ответил 401. Unauthorized"),
                prefix + QStringLiteral("сервер ответил 404. Not Found"),
                prefix + QStringLiteral("сервер ответил 500. Внутренняя ошибка"),
                prefix + QStringLiteral("сервер ответил 502. "),
                prefix + QStringLiteral("сервер ответил 500. ") + long120,
                prefix + QStringLiteral("*"),
                failed,
                op == QLatin1String("apple") ? QStringLiteral("Apple: ошибка разбора ответа — *") : failed});
    }
  }
  void failureTexts() {
    QFETCH(QString, operation);
    QFETCH(QString, reply);
    QFETCH(QString, text);
    const QString endpoint = operation == QLatin1String("email")    ? QStringLiteral("/auth/email")
                             : operation == QLatin1String("verify") ? QStringLiteral("/auth/email/verify")
                                                                    : QStringLiteral("/auth/") + operation;
    // For "refused" this stays a default reply that is never fetched, since that row's client
    // calls the port where nothing listens.
    Reply r;
    if (reply == QLatin1String("400")) r = Reply::json(R"({"message":"Плохой запрос"})", 400);
    if (reply == QLatin1String("401")) r = Reply::json(R"({"message":"Unauthorized"})", 401);
    if (reply == QLatin1String("404")) r = Reply::json(R"({"message":"Not Found"})", 404);
    if (reply == QLatin1String("500")) r = Reply::json(R"({"message":"Внутренняя ошибка","code":7})", 500);
    if (reply == QLatin1String("502")) r = Reply::empty(502);
    if (reply == QLatin1String("long")) r = Reply::text(QByteArray(300, 'x'), 500);
    // The status is 403, yet the expected texts don't quote it: the page is recognised as HTML
    // before the status is reported.
    if (reply == QLatin1String("html")) r = Reply::text("<!DOCTYPE html><html>challenge</html>", 403, "text/html");
    if (reply == QLatin1String("undecodable")) r = Reply::text("OK", 200, "application/json");
    server.setReply("POST", endpoint, r);
    // An earlier token survives every failed sign-in, a 401 included.
    const bool refused = reply == QLatin1String("refused");
    APIClient::shared().setAuthToken(QStringLiteral("earlier-token"));

    auto vm = makeViewModel(false, refused ? refusedClient.get() : nullptr);
    // No code was requested first, so the address is empty here, which is why the check on email()
    // below holds for this operation too.
    if (operation == QLatin1String("verify")) test::wait(vm->validateCode(QStringLiteral("1234")));
    if (operation == QLatin1String("email")) test::wait(vm->requestEmailCode(QStringLiteral("a@b.c")));
    if (operation == QLatin1String("google"))
      test::wait(vm->loginWithGoogle(std::nullopt, QStringLiteral("c"), QStringLiteral("r:/x")));
    if (operation == QLatin1String("vk"))
      test::wait(vm->loginWithVK(QStringLiteral("t"), QStringLiteral("u"), std::nullopt, std::nullopt));
    if (operation == QLatin1String("yandex")) test::wait(vm->loginWithYandex(QStringLiteral("y")));
    if (operation == QLatin1String("apple"))
      test::wait(vm->loginWithApple(QStringLiteral("a.b.c"), QStringLiteral("u"), std::nullopt));

    const QString got = vm->errorMessageText();
    // The part after the prefix varies, so only its presence is checked. For "VK: *" the text has
    // to start with "VK: " and be longer than those 4 characters, and it must not claim that the
    // server answered.
    if (text.endsWith(QLatin1Char('*'))) {
      QVERIFY2(got.startsWith(text.chopped(1)) && got.size() > text.size() - 1, qPrintable(got));
      QVERIFY2(!got.contains(QLatin1String("сервер ответил")), qPrintable(got));
    } else {
      QCOMPARE(got, text);
    }
    QVERIFY(!vm->isLoading());
    QVERIFY(!vm->isAuthenticated());
    QVERIFY(!vm->isEnterCodeStep());
    QCOMPARE(vm->email(), QString());
    QCOMPARE(APIClient::shared().authToken(), std::optional<QString>(QStringLiteral("earlier-token")));
  }

  void exchangeSucceedsButCheckFails() {
    // The provider exchange still succeeds; only the session check after it fails. A completed
    // exchange alone must not count as signed in.
    server.setReply("GET", QStringLiteral("/user"), Reply::json(R"({"message":"down"})", 503));
    auto vm = makeViewModel(false);
    QSignalSpy loading(vm.get(), &AuthViewModel::isLoadingChanged);
    test::wait(vm->loginWithYandex(QStringLiteral("y1")));
    QVERIFY(!vm->isAuthenticated());
    QCOMPARE(vm->errorMessageText(), QStringLiteral("Ошибка авторизации. Попробуйте войти снова."));
    QVERIFY(APIClient::shared().authToken());  // the new token stays
    QCOMPARE(loading.count(), 2);               // one true..false span over exchange and check
  }

  // ---- sign-out ----

  void signOutIsLocal() {
    auto* chat = new standin::ChatServiceStandIn(server, &server);
    auto vm = makeViewModel(true);
    signInByEmail(*vm);
    QVERIFY(vm->isAuthenticated());
    vm->switchToOrganization(QStringLiteral("org-demo"));
    QCOMPARE(orgNotifications, 1);
    test::wait(ChatService::shared().connect());
    QVERIFY(test::spinUntil([&] { return chat->hasOpenSocket() && ChatService::shared().getIsConnected(); }));
    // The prefetch has to end before the request log is cleared below. One still running could add
    // its own requests and spoil the final count.
    QVERIFY(test::spinUntil([] { return !MediaPrefetchService::shared().hasPrefetchTask(); }));
    QVERIFY(MediaPrefetchService::shared().hasPrefetched());
    QVERIFY(storedSecret());

    server.clearRequests();
    vm->logout();
    QVERIFY(!storedSecret());
    QVERIFY(!APIClient::shared().authToken());
    QVERIFY(!OrganizationManager::shared().currentOrganizationId());
    QVERIFY(!UserDefaults::standard().contains(OrganizationManager::currentOrgIdKey));
    // Still the 1 from the switch above: logout() drops the organization without announcing a
    // change.
    QCOMPARE(orgNotifications, 1);
    QVERIFY(!ChatService::shared().getIsConnected());
    QVERIFY(test::spinUntil([&] { return !chat->hasOpenSocket(); }));
    QVERIFY(!MediaPrefetchService::shared().hasPrefetched());
    QVERIFY(!vm->isAuthenticated() && !vm->hasUser() && !vm->isEnterCodeStep() && vm->email().isEmpty());
    QVERIFY(vm->isInitialCheckComplete());
    vm->logout();  // nothing left to undo
    // Nothing was sent to the service: a request sent now goes the same way,
    // and one the logout sent would be there before it.
    try {
      test::wait(APIClient::shared().requestData(QStringLiteral("/control"), QStringLiteral("GET")));
    } catch (const std::exception&) {
      // Refused or not: it reached the service.
    }
    // The log was cleared just before logout(), so a single entry, the control request, shows that
    // both logout() calls sent nothing.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().endpoint, QStringLiteral("/control"));
  }

  // One account's cached chats never reach the next one to sign in on this
  // desktop: sign-out empties the cache, and so does a session check that
  // finds a different user (the token may have gone without a sign-out).
  void cachedListsStayWithTheirAccount_data() {
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<bool>("sameUser");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same user, no sign-out") << false << true << true;
    QTest::newRow("other user, no sign-out") << false << false << false;
    QTest::newRow("other user after sign-out") << true << false << false;
    QTest::newRow("same user after sign-out") << true << true << false;
  }
  void cachedListsStayWithTheirAccount() {
    QFETCH(bool, signOut);
    QFETCH(bool, sameUser);
    QFETCH(bool, kept);
    DataCacheManager& cache = DataCacheManager::shared();
    APIClient::shared().setAuthToken(accounts->openSession());
    auto first = makeViewModel(true);
    QVERIFY(first->isAuthenticated());
    Chat c;
    c.id = 41;
    c.name = QStringLiteral("Личная беседа");
    cache.cacheChats({c});
    // Without a sign-out the token is simply replaced below, and the cache still holds the first
    // user's chat when the next check starts.
    if (signOut) first->logout();

    // The next session check, with the token of the same or another user.
    QJsonObject other = standin::AuthService::demoUser(QStringLiteral("boris@zorva.local"));
    other.insert(QStringLiteral("id"), QStringLiteral("user-boris"));
    APIClient::shared().setAuthToken(sameUser ? accounts->openSession() : accounts->openSession(other));
    // Made without a launch check so that the signal is connected before checkAuth() can emit it.
    auto next = makeViewModel(false);
    std::optional<int> shownWhenSignedIn;  // what a screen made at that moment finds
    // The size is read inside the signal, because a screen may load its list at that moment. With
    // another user it has to be 0 already; emptying the cache after the announcement would show 1
    // here. If the signal never fires the optional stays empty and both expected values fail.
    QObject::connect(next.get(), &AuthViewModel::isAuthenticatedChanged, next.get(),
                     [&] { shownWhenSignedIn = int(cache.getCachedChats().value_or(QList<Chat>()).size()); });
    test::wait(next->checkAuth(false));
    QVERIFY(next->isAuthenticated());
    QCOMPARE(shownWhenSignedIn, std::optional<int>(kept ? 1 : 0));
    // The list is written on the cache's own thread: its size on disk counts once that is done.
    QVERIFY(cache.flushWrites(30000));
    QCOMPARE(cache.diskCacheSize() > 2, kept);
    // Also cleans up for the next row, since init() doesn't empty the cache.
    next->logout();
    QVERIFY(!cache.getCachedChats() || cache.getCachedChats()->isEmpty());
  }

  // ---- account deletion ----

  void deleteAccount_data() {
    QTest::addColumn<QString>("reply");
    QTest::newRow("deleted") << "ok";
    QTest::newRow("challenge page with 200") << "html";
    QTest::newRow("500") << "500";
  }
  void deleteAccount() {
    QFETCH(QString, reply);
    const QString token = accounts->openSession();
    APIClient::shared().setAuthToken(token);
    // Status 200 alone must not pass for a deletion: an HTML page in its place has to end as
    // serviceUnavailable, even with a line break before the doctype. Only DELETE is overridden, so
    // the launch check still signs in through GET.
    if (reply == QLatin1String("html"))
      server.setReply("DELETE", QStringLiteral("/user"),
                      Reply::text("\n<!DOCTYPE html><html><body>Проверка браузера</body></html>", 200, "text/html"));
    if (reply == QLatin1String("500")) server.setReply("DELETE", QStringLiteral("/user"), Reply::json("{}", 500));
    auto vm = makeViewModel(true);
    QVERIFY(vm->isAuthenticated());
    // The viewer is the process's: it goes with the account, and stays with a session kept.
    ImageViewerState& viewer = ImageViewerState::shared();
    viewer.showVideo(QUrl(QStringLiteral("https://media.example/clip.mp4")));
    // A failed QVERIFY returns from the test at once. The guard closes the shared viewer on that
    // path too, so the next row doesn't start with it open.
    auto closeViewer = qScopeGuard([&] { viewer.dismiss(); });

    // Kept outside the try block so that the request can be checked for success and failure alike
    // before the rows part.
    std::optional<APIError> error;
    try {
      test::wait(vm->deleteAccount());
    } catch (const APIError& e) {
      error = e;
    }
    const auto sent = server.requestsTo(QStringLiteral("/user"));
    // The launch check's GET went to the same endpoint, so the deletion is the last entry, not the
    // only one.
    QCOMPARE(sent.last().method, QByteArray("DELETE"));
    QCOMPARE(sent.last().header("Authorization"), "Bearer " + token.toUtf8());
    if (reply == QLatin1String("ok")) {
      QVERIFY(!error);
      QVERIFY(!vm->isAuthenticated());
      QVERIFY(!storedSecret());
      QVERIFY(!accounts->hasSession(token));
      QVERIFY(!viewer.isPresented());
      return;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), reply == QLatin1String("html") ? APIError::Kind::serviceUnavailable
                                                            : APIError::Kind::serverError);
    // A failed deletion leaves the session whole: the user, the token and the open viewer all
    // stay.
    QVERIFY(vm->isAuthenticated());
    QVERIFY(vm->hasUser());
    QCOMPARE(APIClient::shared().authToken(), std::optional<QString>(token));
    QVERIFY(viewer.isPresented());
  }

  // ---- the account switch and refresh ----

  void accountSwitch() {
    APIClient::shared().setAuthToken(accounts->openSession());
    auto vm = makeViewModel(true);
    QCOMPARE(vm->activeAccountName(), QStringLiteral("Демо Пользователь"));
    QCOMPARE(vm->accountTypeLabel(), QStringLiteral("Персональный"));
    QSignalSpy changed(vm.get(), &AuthViewModel::accountChanged);

    vm->switchToOrganization(QStringLiteral("org-demo"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(orgNotifications, 1);
    QCOMPARE(vm->activeAccountName(), QStringLiteral("Зорва Демо"));
    QCOMPARE(vm->accountTypeLabel(), QStringLiteral("Корпоративный"));
    QVERIFY(vm->activeOrganization());

    // Choosing the current organization again still emits accountChanged, taking the count from 1
    // to 2, but posts no notification because the id is the same.
    vm->switchToOrganization(QStringLiteral("org-demo"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(orgNotifications, 1);

    // An organization the held user is not a member of: an organization
    // account by id, but the labels are personal ones.
    vm->switchToOrganization(QStringLiteral("org-other"));
    QVERIFY(vm->isOrganizationAccount());
    QCOMPARE(vm->accountTypeLabel(), QStringLiteral("Персональный"));
    QCOMPARE(vm->activeAccountName(), QStringLiteral("Демо Пользователь"));
    orgNotifications = 0;
    // The fresh user data doesn't list "org-other", so the refresh falls back to the personal
    // account and announces that once.
    test::wait(vm->refreshUserData());
    QVERIFY(!vm->isOrganizationAccount());
    QCOMPARE(orgNotifications, 1);

    vm->switchToPersonal();
    QCOMPARE(orgNotifications, 1);  // already personal: no change to announce
  }

  void refreshFailureChangesNothing() {
    auto vm = makeViewModel(false);
    test::wait(vm->refreshUserData());
    QCOMPARE(server.requests().size(), 0);  // signed out: no request

    APIClient::shared().setAuthToken(accounts->openSession());
    test::wait(vm->checkAuth(false));
    QVERIFY(vm->isAuthenticated());
    // Overridden only after the sign-in, so the refresh is the first request to fail. Unlike a
    // failed sign-in, it leaves its trace in the log and not in the session state.
    server.setReply("GET", QStringLiteral("/user"), Reply::json("{}", 500));
    test::LogCapture log;
    test::wait(vm->refreshUserData());
    QVERIFY(vm->isAuthenticated());
    QVERIFY(vm->hasUser());
    QVERIFY(log.contains(QStringLiteral("⚠️ [AuthViewModel] Failed to refresh user data: serverError(status: 500)")));
  }
};

// The test class with Q_OBJECT is defined in this source file, so its moc output has to be
// included here, after the class.
ZORVA_TEST_MAIN(AuthSessionTest)
#include "tst_auth_session.moc"
