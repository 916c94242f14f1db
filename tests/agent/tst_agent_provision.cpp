// Proxy credentials and agent tokens against the loopback stand-in, with a
// real Secret Service in a private D-Bus session.
#include "agent/AgentProvisionService.h"
#include "agent/AgentTokenService.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "AgentService.h"
#include "AgentTestSupport.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QThread>

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

namespace {

// The proxy address each AgentEnvironment is built with. It is expected back only where a token is
// stored without a URL; a provisioned URL in the store wins over it.
const QString defaultProxy = QStringLiteral("http://127.0.0.1:9/agent/v1");

// Reads the entry from the Secret Service itself, past the service under test, so that a check
// sees what was really written. A missing entry gives nullopt and an empty one an empty string;
// the two mean different things to provision().
std::optional<QString> stored(const QString& account) {
  const auto bytes = SecretStore::system()->read(AgentProvisionService::keychainService, account);
  if (!bytes) return std::nullopt;
  return QString::fromUtf8(*bytes);
}

// Plants an entry without a provisioning call. An empty value has to stay an entry of its own: the
// row "empty url and instance are fine" would otherwise look like "no instance" and lead to a
// request.
void store(const QString& account, const QString& value) { test::setProxyCredential(account, value); }

}  // namespace

// Runs the provisioning and token services against one HTTP server shared by the tests, while the
// environment, the recorded requests, the routes and the stored credentials start afresh in init.
// Checks look at three places: what the call returned, what the server received and what the
// Secret Service holds afterwards.
class AgentProvisionTest : public QObject {
  Q_OBJECT

  StandInServer server;
  standin::AgentService* agent = nullptr;
  std::unique_ptr<test::AgentEnvironment> env;

  AgentProvisionResponse provision() { return test::wait(env->credentials.provision()); }

 private Q_SLOTS:
  // Has to come before the first init, which builds the client on the server's address. When this
  // check fails, Qt Test runs none of the tests.
  void initTestCase() { QVERIFY(server.listen()); }

  void init() {
    env = std::make_unique<test::AgentEnvironment>(server.apiBaseURL(), defaultProxy);
    env->client.setAuthToken(QStringLiteral("user-session-token"));
    test::clearProxyCredentials();
    server.clearRequests();
    // Replies set by the test before would otherwise stay in force, such as the 404 for
    // /agent/provision. The clearing has to precede installAgentService, whose routes it would
    // remove.
    server.clearRoutes();
    agent = &standin::installAgentService(server);
  }

  void cleanup() {
    test::clearProxyCredentials();
  }

  // Follows one provisioning through its reply, the request, the three stored entries and the log,
  // then asks again: the count of requests staying at 1 shows that the second answer came from the
  // store.
  void provisionsOnceThenReusesTheStoredCredentials() {
    test::LogCapture log;
    const AgentProvisionResponse first = provision();
    QCOMPARE(first.proxyToken, QStringLiteral("proxy-token-1"));
    QCOMPARE(first.proxyUrl, agent->proxyUrl);
    QCOMPARE(first.instanceId, QStringLiteral("instance-1"));
    const auto requests = server.requestsTo(QStringLiteral("/agent/provision"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("POST"));
    QCOMPARE(requests.first().body, QByteArray("{}"));
    QCOMPARE(requests.first().header("Authorization"), QByteArray("Bearer user-session-token"));
    QCOMPARE(stored(AgentProvisionService::tokenAccount), QStringLiteral("proxy-token-1"));
    QCOMPARE(stored(AgentProvisionService::urlAccount), agent->proxyUrl);
    QCOMPARE(stored(AgentProvisionService::instanceAccount), QStringLiteral("instance-1"));
    QVERIFY(log.contains(QStringLiteral("[AgentProvisionService] Provisioned agent (instance=instance-1)")));
    // The token "proxy-token-1" contains the text searched for, so a log line that carries the
    // token fails the test and is printed.
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("proxy-token")), qPrintable(line));

    const AgentProvisionResponse again = provision();
    QCOMPARE(again.proxyToken, first.proxyToken);
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), 1);

    const auto credentials = test::wait(env->credentials.proxyCredentials());
    QVERIFY(credentials);
    QCOMPARE(credentials->token, QStringLiteral("proxy-token-1"));
    QCOMPARE(credentials->url, agent->proxyUrl);
  }

  // What decides is a token that is not empty and the presence of an instance entry, whatever its
  // content: an empty instance is accepted, a missing one is not.
  void incompleteStoredCredentialsAreReplaced_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("instance");  // "-" leaves it out
    QTest::addColumn<bool>("asks");
    QTest::newRow("all three") << "stored" << "https://p/v1" << "i-9" << false;
    QTest::newRow("empty url and instance are fine") << "stored" << "" << "" << false;
    QTest::newRow("empty token") << "" << "https://p/v1" << "i-9" << true;
    QTest::newRow("no instance") << "stored" << "https://p/v1" << "-" << true;
  }

  void incompleteStoredCredentialsAreReplaced() {
    QFETCH(QString, token);
    QFETCH(QString, url);
    QFETCH(QString, instance);
    QFETCH(bool, asks);
    store(AgentProvisionService::tokenAccount, token);
    store(AgentProvisionService::urlAccount, url);
    if (instance != QLatin1String("-")) store(AgentProvisionService::instanceAccount, instance);
    const AgentProvisionResponse result = provision();
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), asks ? 1 : 0);
    QCOMPARE(result.proxyToken, asks ? QStringLiteral("proxy-token-1") : token);
    // The "-" row asks, so its marker is never compared here. In the row with an empty instance
    // the entry must still be present: a missing one would give nullopt and fail.
    QCOMPARE(stored(AgentProvisionService::instanceAccount), asks ? QStringLiteral("instance-1") : instance);
  }

  // Reading has a side effect here: a value found under the settings key is returned, written to
  // the Secret Service and taken out of the settings, so that the token is not kept in two places.
  void valueLeftInSettingsMovesIntoTheSecretService() {
    const QString key = AgentProvisionService::keychainService + QStringLiteral(".agentProxyToken");
    env->defaults.set(key, QStringLiteral("legacy-token"));
    QCOMPARE(env->credentials.loadString(AgentProvisionService::tokenAccount), QStringLiteral("legacy-token"));
    QCOMPARE(stored(AgentProvisionService::tokenAccount), QStringLiteral("legacy-token"));
    QVERIFY(!env->defaults.contains(key));
    QCOMPARE(env->credentials.loadString(AgentProvisionService::instanceAccount), std::nullopt);
  }

  // Goes from no token to an empty token to a token without a URL; the first two give no
  // credentials. proxyCredentials does not provision by itself: the request count is still 0 at
  // the end.
  void proxyCredentialsWithoutTokenOrUrl() {
    QCOMPARE(test::wait(env->credentials.proxyCredentials()).has_value(), false);
    store(AgentProvisionService::tokenAccount, QString());
    QCOMPARE(test::wait(env->credentials.proxyCredentials()).has_value(), false);
    store(AgentProvisionService::tokenAccount, QStringLiteral("t"));
    const auto credentials = test::wait(env->credentials.proxyCredentials());
    QVERIFY(credentials);
    QCOMPARE(credentials->url, defaultProxy);  // nothing provisioned: the default proxy
    QCOMPARE(server.requests().size(), 0);
  }

  // Each row gives a reply, the start of the text shown and the text to find in the log. A status
  // of 200 is not enough: a reply without instanceId or one that is not JSON counts as a failure
  // too.
  void failuresStoreNothing_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");  // what the user is shown
    QTest::addColumn<QString>("logged");
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"expired"})")
                         << "Не удалось авторизоваться — требуется вход в аккаунт"
                         << R"([AgentProvisionService] Provision failed HTTP 401: {"message":"expired"})";
    QTest::newRow("404") << 404 << QByteArray("")
                         << "Бэкенд провижининга агента недоступен. Попробуйте позже."
                         << "[AgentProvisionService] Provision failed HTTP 404: ";
    QTest::newRow("500") << 500 << QByteArray("boom") << "Сервер вернул ошибку (500)"
                         << "[AgentProvisionService] Provision failed HTTP 500: boom";
    QTest::newRow("no instance id") << 200 << QByteArray(R"({"proxyToken":"t","proxyUrl":"u"})")
                                    << "Не удалось прочитать ответ сервера"
                                    << "[AgentProvisionService] Provision failed: Не удалось прочитать ответ сервера";
    QTest::newRow("not JSON") << 200 << QByteArray("<<<") << "Не удалось прочитать ответ сервера"
                              << "[AgentProvisionService] Provision failed: ";
  }

  void failuresStoreNothing() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    server.setReply("POST", QStringLiteral("/agent/provision"), Reply::json(body, status));
    // With no token stored, provision() still asks. This entry shows that a failed attempt neither
    // overwrites nor clears what was there before.
    store(AgentProvisionService::urlAccount, QStringLiteral("kept-url"));
    test::LogCapture log;
    QString shown;
    // The failure may arrive as either exception type; the test needs just its text. If nothing is
    // thrown, shown stays empty and the comparison below fails, as no expected message is empty.
    try {
      provision();
    } catch (const AgentProvisionError& e) {
      shown = e.message();
    } catch (const APIError& e) {
      shown = e.message();
    }
    QVERIFY(shown.startsWith(message));
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QCOMPARE(stored(AgentProvisionService::tokenAccount), std::nullopt);
    QCOMPARE(stored(AgentProvisionService::instanceAccount), std::nullopt);
    QCOMPARE(stored(AgentProvisionService::urlAccount), QStringLiteral("kept-url"));
  }

  // The model refresh at start and a first send ask together: one request,
  // whose reply (or failure) both get; a later ask after a failure tries again.
  void concurrentAsksShareOneRequest() {
    auto a = env->credentials.provision();
    // Started before the first is waited for; waiting in between would let the stored entries
    // answer this one, and the test would say nothing about sharing.
    auto b = env->credentials.provision();
    QCOMPARE(test::wait(std::move(a)).proxyToken, QStringLiteral("proxy-token-1"));
    QCOMPARE(test::wait(std::move(b)).proxyToken, QStringLiteral("proxy-token-1"));
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), 1);

    // The first half left valid credentials; with them in place the next asks would send no
    // request and could not fail.
    test::clearProxyCredentials();
    server.clearRequests();
    server.setReply("POST", QStringLiteral("/agent/provision"), Reply::json("{}", 404));
    auto c = env->credentials.provision();
    auto d = env->credentials.provision();
    QVERIFY_THROWS_EXCEPTION(AgentProvisionError, test::wait(std::move(c)));
    QVERIFY_THROWS_EXCEPTION(AgentProvisionError, test::wait(std::move(d)));
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), 1);
    // Both sharers have had their failure by now, so this is a fresh ask; the count going from 1
    // to 2 shows that the failure was not kept.
    QVERIFY_THROWS_EXCEPTION(AgentProvisionError, provision());
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), 2);
  }

  void tokensAreListed() {
    AgentTokenService tokens(env->client);
    test::LogCapture log;
    const QList<AgentTokenInfo> list = test::wait(tokens.listTokens());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().deviceName, QStringLiteral("Рабочий ноутбук"));
    QCOMPARE(list.first().lastUsedAt, QStringLiteral("2026-11-30T08:15:00Z"));
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/token")).first().method, QByteArray("GET"));
    QVERIFY(log.contains(QStringLiteral("[AgentTokenService] Listed 1 token(s)")));
  }

  // Null and missing lastUsedAt come out alike and unknown keys are ignored at both levels, but
  // one token without expiresAt makes the whole list fail, as does a reply without "data".
  void tokenReplies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("count");  // -1: a decoding error
    QTest::addColumn<QStringList>("lastUsed");
    QTest::newRow("empty") << QByteArray(R"({"data": []})") << 0 << QStringList{};
    QTest::newRow("null, missing and extra keys")
        << QByteArray(R"({"data": [
             {"id":"a","prefix":"p","deviceName":"d","lastUsedAt":null,"expiresAt":"e","extra":1},
             {"id":"b","prefix":"p","deviceName":"d","expiresAt":"e"},
             {"id":"c","prefix":"p","deviceName":"d","lastUsedAt":"2026","expiresAt":"e"}], "page": 1})")
        << 3 << QStringList{QString(), QString(), QStringLiteral("2026")};
    QTest::newRow("token without expiresAt") << QByteArray(R"({"data": [{"id":"a","prefix":"p","deviceName":"d"}]})")
                                             << -1 << QStringList{};
    QTest::newRow("no data") << QByteArray(R"({"tokens": []})") << -1 << QStringList{};
  }

  void tokenReplies() {
    QFETCH(QByteArray, body);
    QFETCH(int, count);
    QFETCH(QStringList, lastUsed);
    server.setReply("GET", QStringLiteral("/agent/token"), Reply::json(body));
    AgentTokenService tokens(env->client);
    test::LogCapture log;
    if (count < 0) {
      try {
        test::wait(tokens.listTokens());
        // QFAIL leaves the test function, so a call that returns without an exception cannot pass
        // for a decoding error.
        QFAIL("expected a decoding error");
      } catch (const APIError& e) {
        QCOMPARE(e.kind(), APIError::Kind::decodingError);
      }
      QVERIFY(!log.contains(QStringLiteral("[AgentTokenService]")));
      return;
    }
    const auto list = test::wait(tokens.listTokens());
    QCOMPARE(list.size(), count);
    for (int i = 0; i < count; ++i) QCOMPARE(list.at(i).lastUsedAt.value_or(QString()), lastUsed.at(i));
    QVERIFY(log.contains(QStringLiteral("[AgentTokenService] Listed %1 token(s)").arg(count)));
  }

  // A refused status keeps its number and comes as serverError, unlike an unreadable 200 reply,
  // which tokenReplies expects as decodingError.
  void tokenErrorsPassThrough() {
    server.setReply("GET", QStringLiteral("/agent/token"), Reply::json(R"({"message":"no"})", 403));
    AgentTokenService tokens(env->client);
    try {
      test::wait(tokens.listTokens());
      QFAIL("expected a server error");
    } catch (const APIError& e) {
      QCOMPARE(e.kind(), APIError::Kind::serverError);
      QCOMPARE(e.statusCode(), 403);
    }
  }
};

ZORVA_TEST_MAIN(AgentProvisionTest)
#include "tst_agent_provision.moc"
