/*
 * Drives a GitHubAuthService through sign-in, restore and sign-out against two loopback servers,
 * one as GitHub's web host and one as its API, with the waits between polls run on a fake clock. A
 * typical test queues token replies, starts the device flow, steps it with nextPoll() and waits
 * for its end before it checks anything. Results are read from the service, from the requests the
 * servers recorded, and from the secret store and git's credential cache. Both stores are emptied
 * before each test, because a token left in either would sign the next service in.
 */
#include <QJsonObject>
#include <QTcpServer>

#include "GitHubStandIn.h"
#include "GitTestSupport.h"
#include "StandInServer.h"
#include "chat/ChatTestSupport.h"
#include "git/GitHubAuthService.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"

using namespace zorva;
using zorva::standin::GitHubStandIn;
using zorva::standin::StandInServer;
using zorva::test::FakeClock;
using zorva::test::GitSandbox;

namespace {

// Talks to git's credential store as the user's other git programs would.
QString credential(const QString& action, const QString& host, const QString& user, const QString& password = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With prompts off, a `fill` that finds no entry fails instead of waiting for someone to type a
  // password, and the caller gets an empty string.
  env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
  env.insert(QStringLiteral("GIT_ASKPASS"), QString());
  p.setProcessEnvironment(env);
  // Run from the root directory so that the config of whatever checkout the tests were started in
  // has no say in which helper answers.
  p.setWorkingDirectory(QDir::rootPath());
  p.start(QStringLiteral("git"), {QStringLiteral("credential"), action});
  // git's credential protocol is one key=value pair a line, ended by a blank line, which the write
  // below adds. The user name is part of the match, so two users on one host are two separate
  // entries.
  QString input = QStringLiteral("protocol=http\nhost=%1\n").arg(host);
  if (!user.isEmpty()) input += QStringLiteral("username=%1\n").arg(user);
  if (!password.isEmpty()) input += QStringLiteral("password=%1\n").arg(password);
  p.write((input + QLatin1Char('\n')).toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(10000);
  // `fill` echoes every attribute back and only the password line counts. "password=" is nine
  // characters, so "password=gho_token1" yields "gho_token1".
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("password="))) return line.mid(9);
  // Reached when no entry matched, and also for `approve`, which prints nothing.
  return {};
}

QString host(const StandInServer& s) { return QStringLiteral("127.0.0.1:%1").arg(s.port()); }

}  // namespace

class TestGitHubAuth : public QObject {
  Q_OBJECT
 private:
  GitSandbox* sandbox_ = nullptr;
  StandInServer* web_ = nullptr;
  // Separate from web_, so that a test can count user lookups alone, without the code and token
  // requests mixed in.
  StandInServer* api_ = nullptr;
  GitHubStandIn* github_ = nullptr;
  FakeClock clock_;
  QStringList clipboard_;
  // The same store is handed to each service, so a test can plant a token before a restore and
  // read back what a sign-in saved.
  std::shared_ptr<SecretStore> secrets_ = SecretStore::system();
  QString socket_;

  GitHubAuthService::Dependencies deps(QUrl web = {}) {
    GitHubAuthService::Dependencies d;
    d.config.webBase = web.isEmpty() ? web_->origin() : web;
    d.config.apiBase = api_->origin();
    d.config.clientId = GitHubStandIn::clientId;
    d.secrets = secrets_;
    d.clock = &clock_;
    // Appended rather than overwritten, so that an unexpected second copy shows up in a
    // comparison.
    d.copyToClipboard = [this](const QString& text) { clipboard_.append(text); };
    return d;
  }
  // A new service looks for a saved token by itself, and this returns once that has ended, so a
  // test starts from a settled state. It stops with qFatal because QVERIFY returns without a value
  // and can't be used in a function that has to return one.
  std::unique_ptr<GitHubAuthService> restored(QUrl web = {}) {
    auto s = std::make_unique<GitHubAuthService>(deps(web));
    if (!zorva::test::spinUntil([&] { return !s->isRestoring(); }, 10000)) qFatal("restore never ended");
    return s;
  }
  // No entry gives nullopt, which stays distinct from an entry holding empty text.
  std::optional<QString> storedToken() const {
    const auto data = secrets_->read(GitHubAuthService::secretService, GitHubAuthService::secretAccount);
    return data ? std::optional<QString>(QString::fromUtf8(*data)) : std::nullopt;
  }
  // Lets the next poll's wait pass and waits for that poll's answer.
  void nextPoll(double expectedWait) {
    // The count is taken before the clock moves, since the poll may arrive as soon as the wait is
    // over. A failed check returns from this helper only: the test is marked as failed, but its
    // next lines still run.
    const int polls = github_->tokenPolls();
    // The service sets its next wait only after it has handled the previous answer, which happens
    // in the event loop, so the delay may not be there yet.
    QVERIFY(zorva::test::spinUntil([&] { return !clock_.pendingDelays().isEmpty(); }, 5000));
    QCOMPARE(clock_.pendingDelays().first(), expectedWait);
    clock_.advance(expectedWait);
    QVERIFY(zorva::test::spinUntil([&] { return github_->tokenPolls() == polls + 1; }, 5000));
  }
  void waitFlowEnd(GitHubAuthService& s) {
    QVERIFY(zorva::test::spinUntil([&] { return !s.isAuthenticating(); }, 10000));
  }

 private Q_SLOTS:
  void initTestCase() {
    sandbox_ = new GitSandbox();
    socket_ = sandbox_->root() + QStringLiteral("/cred-sock");
    // The user's own git keeps credentials in memory (the app never sets this up).
    QFile config(sandbox_->globalConfig());
    // Opened for appending so that whatever the sandbox already put in its global config is kept.
    QVERIFY(config.open(QIODevice::Append));
    // The cache helper holds entries in a background process reached through this socket. A socket
    // inside the sandbox keeps the tests away from a cache the user may have running.
    config.write(QStringLiteral("[credential]\n\thelper = cache --timeout=600 --socket=%1\n").arg(socket_).toUtf8());
  }
  void cleanupTestCase() {
    // Ends the cache process, which would otherwise live on until its entries expire. It comes
    // before the sandbox is deleted because the socket lies inside it.
    GitSandbox::git(QDir::rootPath(), {QStringLiteral("credential-cache"), QStringLiteral("--socket=") + socket_,
                                       QStringLiteral("exit")});
    delete sandbox_;
  }
  void init() {
    web_ = new StandInServer();
    api_ = new StandInServer();
    QVERIFY(web_->listen() && api_->listen());
    github_ = new GitHubStandIn(*web_, *api_);
    // Tokens are the keys of this map. `gho_revoked`, used further down, has no record here and is
    // refused.
    github_->users.insert(QStringLiteral("gho_token1"),
                          QJsonObject{{QStringLiteral("login"), QStringLiteral("octo")},
                                      {QStringLiteral("avatar_url"), QStringLiteral("https://avatars.example/octo")}});
    // Cleared before any service exists, since a restore starts with the service and would pick up
    // a leftover token.
    secrets_->remove(GitHubAuthService::secretService, GitHubAuthService::secretAccount);
    // `exit` drops all cached entries together with the process; git starts a new one when
    // something is next stored.
    GitSandbox::git(QDir::rootPath(), {QStringLiteral("credential-cache"), QStringLiteral("--socket=") + socket_,
                                       QStringLiteral("exit")});
    clipboard_.clear();
  }
  void cleanup() {
    delete github_;
    delete web_;
    delete api_;
  }

  void signsInAfterWaiting() {
    auto service = restored();
    QVERIFY(!service->isAuthenticated());
    zorva::test::LogCapture log;
    // One reply is used for each poll, in order: the first keeps the flow waiting, the second ends
    // it.
    github_->tokenReplies = {GitHubStandIn::error(QStringLiteral("authorization_pending")),
                             GitHubStandIn::accessToken(QStringLiteral("gho_token1"))};
    // Held but not waited on: the flow can't finish until the test moves the clock, so waiting
    // here would block.
    [[maybe_unused]] auto flow = service->startDeviceFlow();
    // A QCoro task runs at once up to its first suspension, so the state has already changed when
    // the call returns.
    QVERIFY(service->isAuthenticating());
    QVERIFY(zorva::test::spinUntil([&] { return service->hasDeviceCode(); }));
    QCOMPARE(service->userCode(), QStringLiteral("WDJB-MJHT"));
    QCOMPARE(clipboard_, QStringList{QStringLiteral("WDJB-MJHT")});
    QCOMPARE(github_->lastCodeRequest(), (QJsonObject{{QStringLiteral("client_id"), GitHubStandIn::clientId},
                                                      {QStringLiteral("scope"), QStringLiteral("repo read:user")}}));
    // GitHub's sign-in endpoints answer form-encoded unless JSON is asked for, so without this
    // header the replies would not parse.
    QCOMPARE(web_->requests().first().header("Accept"), QByteArray("application/json"));
    // The first wait comes before the first poll, and an authorization_pending answer leaves the
    // next wait at 5 s.
    nextPoll(5);
    QVERIFY(service->isAuthenticating() && service->hasDeviceCode());
    nextPoll(5);
    QCOMPARE(github_->lastTokenRequest(), (QJsonObject{{QStringLiteral("client_id"), GitHubStandIn::clientId},
                                                       {QStringLiteral("device_code"), QStringLiteral("dev-code-1")},
                                                       {QStringLiteral("grant_type"), GitHubAuthService::grantType}}));
    waitFlowEnd(*service);
    QVERIFY(service->isAuthenticated());
    QVERIFY(!service->hasDeviceCode());
    QCOMPARE(service->username(), QStringLiteral("octo"));
    QCOMPARE(service->avatarUrl(), QStringLiteral("https://avatars.example/octo"));
    QCOMPARE(service->authError(), std::nullopt);
    QCOMPARE(api_->requests().last().header("Authorization"), QByteArray("Bearer gho_token1"));
    QCOMPARE(storedToken(), std::optional<QString>(QStringLiteral("gho_token1")));
    // git's store has it for GitHub's host under the app's user name.
    QVERIFY(zorva::test::spinUntil([&] { return log.contains(QStringLiteral("Configured git credential")); }));
    QVERIFY(log.contains(QStringLiteral("[GitHubAuth] Configured git credential for ") + host(*web_)));
    QCOMPARE(credential(QStringLiteral("fill"), host(*web_), GitHubAuthService::credentialUser),
             QStringLiteral("gho_token1"));
    // The capture began before the flow, so this covers the lines logged during the code request,
    // the polls and the storing of the token.
    QVERIFY(!log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("gho_token1")));
    QCOMPARE(zorva::test::wait(service->token()), std::optional<QString>(QStringLiteral("gho_token1")));

    // Signing out forgets it everywhere; an earlier error text stays.
    service->disconnectAccount();
    QVERIFY(!service->isAuthenticated());
    QCOMPARE(service->username(), QString());
    QCOMPARE(service->avatarUrl(), QString());
    // The account's state is cleared within the call, but the stores are emptied later, so they
    // are polled.
    QVERIFY(zorva::test::spinUntil([&] { return !storedToken(); }));
    QVERIFY(zorva::test::spinUntil(
        [&] { return credential(QStringLiteral("fill"), host(*web_), GitHubAuthService::credentialUser).isEmpty(); }));
  }

  void slowDownStretchesTheWait() {
    auto service = restored();
    // The last reply carries both a token and an error, and the flow must take the token.
    github_->tokenReplies = {GitHubStandIn::error(QStringLiteral("slow_down")),
                             GitHubStandIn::error(QStringLiteral("slow_down")),
                             GitHubStandIn::error(QStringLiteral("authorization_pending")),
                             R"({"access_token":"gho_token1","error":"authorization_pending"})"};
    [[maybe_unused]] auto flow = service->startDeviceFlow();
    // Each slow_down adds 5 s for good: 5 before the first poll, 10 after one, 15 after two. The
    // authorization_pending that follows adds nothing but doesn't bring the wait back down either.
    for (double wait : {5.0, 10.0, 15.0, 15.0}) nextPoll(wait);
    waitFlowEnd(*service);
    QVERIFY(service->isAuthenticated());
  }

  void flowOutcomes_data() {
    QTest::addColumn<QByteArray>("codeReply");
    QTest::addColumn<QList<QByteArray>>("tokenReplies");
    QTest::addColumn<int>("polls");
    QTest::addColumn<QString>("error");
    QTest::newRow("expired") << QByteArray() << QList<QByteArray>{GitHubStandIn::error(QStringLiteral("expired_token"))}
                             << 1 << QStringLiteral("Код истёк — попробуйте снова");
    // A reply that isn't JSON and an error that isn't text both count as no decision yet, so the
    // flow goes on to the third poll, where the refusal ends it.
    QTest::newRow("denied") << QByteArray()
                            << QList<QByteArray>{QByteArray("not json"), R"({"error":42})",
                                                 GitHubStandIn::error(QStringLiteral("access_denied"))}
                            << 3 << QStringLiteral("Доступ отклонён");
    // Neither lifetime nor interval is given, so the service's defaults apply: 180 polls 5 s apart
    // make 900 s.
    QTest::newRow("defaults: 180 polls") << QByteArray(R"({"device_code":"d","user_code":"U","verification_uri":"v"})")
                                         << QList<QByteArray>{} << 180 << QStringLiteral("Время ожидания истекло");
    // A lifetime of 4 s has no room for one 5 s wait, so the flow times out without a single poll.
    QTest::newRow("lifetime below interval")
        << QByteArray(R"({"device_code":"d","user_code":"U","verification_uri":"v","expires_in":4,"interval":5})")
        << QList<QByteArray>{} << 0 << QStringLiteral("Время ожидания истекло");
    // The user code is absent, which fails the flow before polling starts, just as an unreadable
    // reply does.
    QTest::newRow("codes missing") << QByteArray(R"({"device_code":"d","verification_uri":"v"})") << QList<QByteArray>{}
                                   << 0 << QStringLiteral("Не удалось получить код авторизации");
    QTest::newRow("codes not json") << QByteArray("<html>") << QList<QByteArray>{} << 0
                                    << QStringLiteral("Не удалось получить код авторизации");
  }
  void flowOutcomes() {
    QFETCH(QByteArray, codeReply);
    QFETCH(QList<QByteArray>, tokenReplies);
    QFETCH(int, polls);
    QFETCH(QString, error);
    auto service = restored();
    if (!codeReply.isEmpty()) github_->rawDeviceCodeReply = codeReply;
    github_->tokenReplies = tokenReplies;
    [[maybe_unused]] auto flow = service->startDeviceFlow();
    // This also checks that each wait stays at 5 s, so an unreadable answer must not stretch it.
    for (int i = 0; i < polls; ++i) nextPoll(5);
    waitFlowEnd(*service);
    QCOMPARE(github_->tokenPolls(), polls);
    QCOMPARE(service->authError(), std::optional<QString>(error));
    QVERIFY(!service->isAuthenticated());
    QVERIFY(!service->hasDeviceCode());
    QCOMPARE(storedToken(), std::nullopt);
  }

  void unreachableGitHub() {
    // Listening for a moment gets a free port from the system. Once closed, nothing answers there
    // and the connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QUrl web(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    auto service = restored(web);
    // Waiting for the whole flow works here because it fails at the code request, before any wait
    // on the fake clock.
    zorva::test::wait(service->startDeviceFlow());
    // Only the prefix is compared, as the rest describes the network error and may differ between
    // systems.
    QVERIFY(service->authErrorText().startsWith(QStringLiteral("Ошибка сети: ")));
    QVERIFY(!service->isAuthenticating());
  }

  void restoresFromTheSecretService() {
    QVERIFY(secrets_->write(GitHubAuthService::secretService, GitHubAuthService::secretAccount, "gho_token1").ok);
    // The user record is slow: the account is signed in before it arrives.
    api_->page("GET", QStringLiteral("/user"), [](const zorva::standin::RecordedRequest&) {
      auto reply = zorva::standin::Reply::json(R"({"login":"octo","avatar_url":"a"})");
      reply.delayMs = 300;
      return reply;
    });
    auto service = restored();
    QVERIFY(service->isAuthenticated());
    // Still empty because of the 300 ms delay, which shows that the restore did not wait for the
    // user record.
    QCOMPARE(service->username(), QString());
    QVERIFY(zorva::test::spinUntil([&] { return service->username() == QLatin1String("octo"); }));
  }

  void restoresFromGitsStoreOnlyForItsOwnEntry() {
    // Another account's password for the same host is not the app's token.
    credential(QStringLiteral("approve"), host(*web_), QStringLiteral("alice"), QStringLiteral("alice-password"));
    // Finds alice's entry in the cache but must pass over it, since the user name differs from the
    // app's.
    auto other = restored();
    QVERIFY(!other->isAuthenticated());
    QCOMPARE(zorva::test::wait(other->token()), std::nullopt);

    credential(QStringLiteral("approve"), host(*web_), GitHubAuthService::credentialUser,
               QStringLiteral("gho_revoked"));
    // GitHub refuses the revoked token with its error object. Its answer is
    // taken (the state changes once the user record was asked for), and the
    // account stays signed in, with neither name nor avatar, its token kept.
    int changesAfterTheAsk = 0;
    // Not made through restored(), which would run the event loop before the handler below is
    // connected and could miss the changes being counted.
    auto service = std::make_unique<GitHubAuthService>(deps());
    connect(service.get(), &GitHubAuthService::stateChanged, this, [&] {
      // Changes before the lookup come from the restore itself and are left out, so the count
      // rises only after the user record was requested.
      if (!api_->requests().isEmpty()) ++changesAfterTheAsk;
    });
    QTRY_VERIFY_WITH_TIMEOUT(changesAfterTheAsk > 0, 10000);
    // One request in all: the refusal is not retried, and the signed-out service above asked for
    // nothing.
    QCOMPARE(api_->requests().size(), 1);
    QCOMPARE(api_->requests().first().header("Authorization"), QByteArray("Bearer gho_revoked"));
    QVERIFY(service->isAuthenticated());
    QCOMPARE(service->username(), QString());
    QCOMPARE(service->avatarUrl(), QString());
    QCOMPARE(zorva::test::wait(service->token()), std::optional<QString>(QStringLiteral("gho_revoked")));
    QCOMPARE(storedToken(), std::nullopt);  // not copied into the Secret Service

    // Signing out erases only the app's own entry.
    service->disconnectAccount();
    QVERIFY(zorva::test::spinUntil(
        [&] { return credential(QStringLiteral("fill"), host(*web_), GitHubAuthService::credentialUser).isEmpty(); }));
    QCOMPARE(credential(QStringLiteral("fill"), host(*web_), QStringLiteral("alice")),
             QStringLiteral("alice-password"));
  }

  void signOutBeatsALateRestore() {
    QVERIFY(secrets_->write(GitHubAuthService::secretService, GitHubAuthService::secretAccount, "gho_token1").ok);
    GitHubAuthService service(deps());
    // No event loop has run since the constructor, so the restore can't have delivered its token
    // yet.
    service.disconnectAccount();
    // The restore has to be over first, otherwise the check below would pass merely because the
    // token had not arrived.
    QVERIFY(zorva::test::spinUntil([&] { return !service.isRestoring(); }, 10000));
    QVERIFY(!service.isAuthenticated());
  }
};

ZORVA_TEST_MAIN(TestGitHubAuth)
#include "tst_github_auth.moc"
