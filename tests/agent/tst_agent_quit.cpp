// What quitting the app leaves of the local agent: the shared session store
// and the shared runtime client, through the application's own event loop
// ending (QCoreApplication::exec and quit), against the stand-in runtime.
#include "agent/AgentConfigManager.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProvisionService.h"
#include "agent/AgentSessionStore.h"
#include "AgentTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTimer>

using namespace zorva;

class AgentQuitTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void quitKeepsTheLastSessionChange() {
    test::AgentHome home;
    AgentSessionStore& sessions = AgentSessionStore::shared();
    QVERIFY(test::spinUntil([&] { return sessions.isLoaded(); }));
    const QString id = sessions.createSession(std::nullopt).id;

    // The last change before quitting: large, so that its write takes a while.
    StoredAgentMessage last;
    last.id = QStringLiteral("last");
    last.role = QStringLiteral("user");
    last.text = QString(4 * 1024 * 1024, QChar(0x044F));
    last.timestamp = QDateTime::currentDateTimeUtc();
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
      sessions.addMessage(id, last);
      QCoreApplication::quit();
    });
    QCoreApplication::exec();

    // The process would end here: what follows must already hold.
    const QDir agent(AgentPaths::agentDirectory());
    QCOMPARE(agent.entryList({QStringLiteral(".sessions.json.*")}, QDir::Files | QDir::Hidden), QStringList());
    const auto stored = json::decodeBytes<QList<AgentSession>>(test::readAll(agent.filePath(QStringLiteral("sessions.json"))));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().messages.size(), 1);
    QCOMPARE(stored.first().messages.first().text.size(), last.text.size());
  }

  void quitEndsEveryRun() {
    test::AgentHome home;
    home.installBundle();
    test::setProxyCredential(AgentProvisionService::tokenAccount, QStringLiteral("proxy-secret"));
    AgentConfigManager(AgentProvisionService::shared())
        .generateConfig(QStringLiteral("proxy-secret"), QStringLiteral("deepseek-chat"), QStringLiteral("standard"));

    // A run that ignores SIGTERM and has started a program that does too.
    const QString id = QStringLiteral("S-QUIT");
    const QJsonArray steps{QJsonObject{{QStringLiteral("ignoreSigterm"), true}},
                           QJsonObject{{QStringLiteral("spawnChild"), true}},
                           QJsonObject{{QStringLiteral("waitForSignal"), true}}};
    home.writeScenario(QJsonObject{{QStringLiteral("steps"), steps}}, id);
    AgentGatewayClient::shared().sendMessage(QStringLiteral("q"), id, std::nullopt, QStringLiteral("m"), std::nullopt);
    const QString waiting = home.standinDir() + QStringLiteral("/waiting-") + id;
    QVERIFY(test::spinUntil([&] { return QFileInfo::exists(waiting); }, 20000));
    const qint64 runtime = test::pidIn(waiting);
    const qint64 helper = test::pidIn(home.standinDir() + QStringLiteral("/child-") + id);
    QVERIFY(runtime > 0 && helper > 0);
    const QDir copies(AgentPaths::runConfigsDirectory());
    QCOMPARE(copies.entryList(QDir::Files).size(), 1);

    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    // The process would end here: the copy holding the proxy token is gone
    // and every process of the run has been killed (the system only has to
    // carry that out).
    QVERIFY(copies.entryList(QDir::Files).isEmpty());
    QVERIFY(test::spinUntil([&] { return test::processIsGone(runtime) && test::processIsGone(helper); }, 1000));
    test::setProxyCredential(AgentProvisionService::tokenAccount, std::nullopt);
  }
};

ZORVA_TEST_MAIN(AgentQuitTest)
#include "tst_agent_quit.moc"
