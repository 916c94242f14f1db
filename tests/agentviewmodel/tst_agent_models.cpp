// The agent's model list from the model proxy: provisioning and the listing
// against the loopback stand-in (the proxy token in a private Secret Service),
// what each kind of reply leaves, and where the token may go.
#include "agent/AgentModelList.h"
#include "agent/AgentModelOptions.h"
#include "agent/AgentTestSupport.h"
#include "AgentService.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <QNetworkAccessManager>

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

namespace {

using IdSet = QSet<QString>;

// Builds a set, so the comparisons below ignore the order in which the proxy lists its models and
// any id listed twice.
IdSet ids(std::initializer_list<const char*> list) {
  IdSet out;
  for (const char* id : list) out.insert(QString::fromLatin1(id));
  return out;
}

const QString modelsPath = QStringLiteral("/agent-proxy/v1/models");

}  // namespace

// The result column holds an optional, because "no usable list" must stay distinct from a set of
// ids.
Q_DECLARE_METATYPE(std::optional<IdSet>)
Q_DECLARE_METATYPE(zorva::standin::Reply)

class AgentModelsTest : public QObject {
  Q_OBJECT

  StandInServer server;
  standin::AgentService* agent = nullptr;
  std::unique_ptr<test::AgentEnvironment> env;
  QNetworkAccessManager network;

  // Runs a whole refresh, from getting the credentials to reading the list, and waits for its
  // result. An empty optional means that the refresh brought no usable list.
  std::optional<IdSet> refresh() {
    return test::wait(agentmodellist::refreshAvailableModels(env->credentials, network));
  }

 private Q_SLOTS:
  // The server is started once and shared by all tests. It must listen before init() asks it for
  // its base URL.
  void initTestCase() { QVERIFY(server.listen()); }

  // Each data row also starts from here, with no stored proxy credentials and no recorded
  // requests, so the request counts in the tests begin at zero. The old routes have to be cleared
  // before the agent service is installed, or its own routes would be removed with them.
  void init() {
    env = std::make_unique<test::AgentEnvironment>(server.apiBaseURL());
    env->client.setAuthToken(QStringLiteral("user-session-token"));
    test::clearProxyCredentials();
    server.clearRequests();
    server.clearRoutes();
    agent = &standin::installAgentService(server);
  }

  void cleanup() { test::clearProxyCredentials(); }

  void modelsURL_data() {
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "https://p.example/v1" << "https://p.example/v1/models";
    QTest::newRow("trailing slash") << "https://p.example/v1/" << "https://p.example/v1/models";
    QTest::newRow("many slashes") << "https://p.example/v1///" << "https://p.example/v1/models";
    QTest::newRow("no scheme") << "p.example/v1" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("leading slashes") << "//p.example/v1" << "";
  }
  void modelsURL() {
    QFETCH(QString, proxy);
    QFETCH(QString, url);
    // An invalid URL is turned into empty text, so a row can expect a refusal by giving "".
    const QUrl made = agentmodellist::modelsURL(proxy);
    QCOMPARE(made.isValid() ? made.toString() : QString(), url);
  }

  void refreshAsksTheProxyWithItsToken() {
    test::LogCapture log;
    QCOMPARE(refresh(), std::optional(ids({"deepseek-v4-flash", "deepseek-v4-pro", "claude-sonnet-4-6", "gpt-5.4", "auto"})));
    const auto listed = server.requestsTo(modelsPath);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().method, QByteArray("GET"));
    QCOMPARE(listed.first().header("Authorization"), QByteArray("Bearer proxy-token-1"));
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), 1);
    for (const QString& line : log.lines()) QVERIFY2(!line.contains(QStringLiteral("proxy-token")), qPrintable(line));

    // A proxy URL stored with a trailing slash asks the same address.
    test::setProxyCredential(AgentProvisionService::urlAccount, agent->proxyUrl + QStringLiteral("/"));
    QVERIFY(refresh());
    // The count runs on from the first refresh: one request then, one now, both to the same path
    // without a doubled slash.
    QCOMPARE(server.requestsTo(modelsPath).size(), 2);
  }

  void replies_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<std::optional<IdSet>>("result");
    QTest::addColumn<bool>("logged");
    const auto none = std::optional<IdSet>();
    // Ids the app does not know are dropped, and when none remain the result is no list instead of
    // an empty set.
    QTest::newRow("only unknown models") << Reply::json(R"({"data":[{"id":"gpt-3"},{"id":"llama"}]})") << none << false;
    // A bad entry costs only itself: the one without an id and the one with a number are skipped,
    // and the third is kept.
    QTest::newRow("one without id") << Reply::json(R"({"data":[{"name":"x"},{"id":"grok-4.20"},{"id":7}]})")
                                    << std::optional(ids({"grok-4.20"})) << false;
    // The body is a valid list, so this row passes only if the status is checked before the body
    // is used.
    QTest::newRow("401") << Reply::json(R"({"data":[{"id":"auto"}]})", 401) << none << false;
    QTest::newRow("500") << Reply::json(R"({"data":[{"id":"auto"}]})", 500) << none << false;
    // The redirect is not followed. The same host and port give a logged failure in
    // failuresAreLogged, while here nothing is logged.
    QTest::newRow("redirect") << Reply::redirect(QUrl(QStringLiteral("http://127.0.0.1:9/models"))) << none << false;
    // Only text that is not JSON at all is logged. JSON of the wrong shape, as in the rows below,
    // gives no list and no message.
    QTest::newRow("not JSON") << Reply::text("<html>", 200) << none << true;
    QTest::newRow("data not a list") << Reply::json(R"({"data":{"id":"auto"}})") << none << false;
    QTest::newRow("a list of texts") << Reply::json(R"({"data":["auto"]})") << none << false;
    QTest::newRow("top level list") << Reply::json(R"([{"id":"auto"}])") << none << false;
    QTest::newRow("no data") << Reply::json(R"({"models":[{"id":"auto"}]})") << none << false;
  }
  void replies() {
    QFETCH(Reply, reply);
    QFETCH(std::optional<IdSet>, result);
    QFETCH(bool, logged);
    agent->modelsReply = reply;
    test::LogCapture log;
    QCOMPARE(refresh(), result);
    // Compared with the expected flag both ways, so the quiet rows also prove that no message was
    // written.
    QCOMPARE(log.contains(QStringLiteral("[AgentViewModel] Could not refresh available agent models: ")), logged);
  }

  void failuresAreLogged() {
    // Not signed in: provisioning fails.
    env->client.setAuthToken(std::nullopt);
    {
      // The inner block ends this capture before the second case, so the message logged here
      // cannot satisfy the check made there.
      test::LogCapture log;
      QCOMPARE(refresh(), std::nullopt);
      QVERIFY(log.contains(QStringLiteral("[AgentViewModel] Could not refresh available agent models: ")));
      QCOMPARE(server.requestsTo(modelsPath).size(), 0);
    }
    // The proxy cannot be reached.
    test::setProxyCredential(AgentProvisionService::tokenAccount, QStringLiteral("proxy-token-9"));
    // The client is still signed out, so the stored credentials have to supply what provisioning
    // could not fetch.
    test::setProxyCredential(AgentProvisionService::urlAccount, QStringLiteral("http://127.0.0.1:9/v1"));
    test::setProxyCredential(AgentProvisionService::instanceAccount, QStringLiteral("i"));
    test::LogCapture log;
    QCOMPARE(refresh(), std::nullopt);
    QVERIFY(log.contains(QStringLiteral("[AgentViewModel] Could not refresh available agent models: ")));
  }

  // The token is never sent in the clear to another computer.
  void tokenGoesOnlyOverHttpsOrLoopback() {
    test::LogCapture log;
    // Calls the fetch directly with a token of its own, so neither provisioning nor stored
    // credentials play a part.
    const auto plain = test::wait(
        agentmodellist::fetchOfferedIds(network, QStringLiteral("http://10.255.255.1/v1"), QStringLiteral("secret-tok")));
    QCOMPARE(plain, std::nullopt);
    QVERIFY(log.contains(QStringLiteral("not reached over https")));
    const auto other = test::wait(
        agentmodellist::fetchOfferedIds(network, QStringLiteral("ftp://10.255.255.1/v1"), QStringLiteral("secret-tok")));
    QCOMPARE(other, std::nullopt);
    for (const QString& line : log.lines()) QVERIFY(!line.contains(QStringLiteral("secret-tok")));
    QVERIFY(mayCarryProxyToken(QUrl(QStringLiteral("https://p.example/v1"))));
    QVERIFY(mayCarryProxyToken(QUrl(QStringLiteral("http://localhost:8080/v1"))));
    QVERIFY(mayCarryProxyToken(QUrl(QStringLiteral("http://[::1]:8080/v1"))));
    // This host only begins like a loopback address and is really a name under example.com.
    // Comparing the start of the host would let the token out.
    QVERIFY(!mayCarryProxyToken(QUrl(QStringLiteral("http://127.0.0.1.example.com/v1"))));
  }

  void selectionAfterRefresh() {
    const IdSet offered = ids({"auto", "gpt-5.4"});
    // An empty optional means that the selection is still offered and stays as it is.
    QCOMPARE(agentmodellist::selectionAfterRefresh(offered, QStringLiteral("gpt-5.4")), std::nullopt);
    // The replacement is a fixed id and is not picked from the offered set, which here holds only
    // "auto" and "gpt-5.4".
    QCOMPARE(agentmodellist::selectionAfterRefresh(offered, QStringLiteral("claude-opus-4-6")),
             std::optional(QStringLiteral("deepseek-v4-flash")));
  }

  // The refresh at start and a first send ask for credentials together: one request.
  void provisioningIsSingleFlight() {
    // Both calls are made before either is waited for. Waiting in between would let the first
    // finish, and the test would no longer show two callers sharing one request.
    auto first = env->credentials.provision();
    auto second = env->credentials.provision();
    const AgentProvisionResponse a = test::wait(std::move(first));
    const AgentProvisionResponse b = test::wait(std::move(second));
    QCOMPARE(a.proxyToken, b.proxyToken);
    QCOMPARE(server.requestsTo(QStringLiteral("/agent/provision")).size(), 1);

    // A failure reaches every waiter, and the next call asks again.
    test::clearProxyCredentials();
    // With the stored credentials cleared and the user signed out, the next two calls have nothing
    // to fall back on and must both fail.
    env->client.setAuthToken(std::nullopt);
    auto failing1 = env->credentials.provision();
    auto failing2 = env->credentials.provision();
    QVERIFY_THROWS_EXCEPTION(std::exception, test::wait(std::move(failing1)));
    QVERIFY_THROWS_EXCEPTION(std::exception, test::wait(std::move(failing2)));
    env->client.setAuthToken(QStringLiteral("user-session-token"));
    QCOMPARE(test::wait(env->credentials.provision()).proxyToken, QStringLiteral("proxy-token-2"));
  }
};

QTEST_GUILESS_MAIN(AgentModelsTest)
#include "tst_agent_models.moc"
