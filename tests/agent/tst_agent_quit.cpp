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
#include <QProcess>
#include <QTimer>

#include <signal.h>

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
    prepare(home);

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
    QVERIFY(test::spinUntil([&] { return test::processIsGone(runtime) && test::processIsGone(helper); }, 20000));
    test::setProxyCredential(AgentProvisionService::tokenAccount, std::nullopt);
  }

  // The app ended from outside while a run goes on (a separate program with
  // the app's wiring): asked to quit, it quits as by its own hand; killed, it
  // leaves nothing either. Its runtime, the program the runtime started, the
  // configuration copy holding the proxy token and the child watcher all go.
  void endedFromOutsideLeavesNothing_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("twice");  // sent again once the quit has begun
    QTest::addColumn<bool>("quits");  // whether the app's own quit runs to its end
    QTest::newRow("SIGTERM") << SIGTERM << false << true;
    QTest::newRow("SIGINT") << SIGINT << false << true;
    QTest::newRow("SIGHUP") << SIGHUP << false << true;
    QTest::newRow("SIGKILL") << SIGKILL << false << false;
    // A quit that takes long (the runtime ignores SIGTERM: a grace period)
    // is cut short by a second Ctrl+C.
    QTest::newRow("SIGINT twice") << SIGINT << true << false;
  }

  void endedFromOutsideLeavesNothing() {
    QFETCH(int, signal);
    QFETCH(bool, twice);
    QFETCH(bool, quits);
    test::AgentHome home;
    prepare(home);
    const QString id = QStringLiteral("S-HOST");
    home.writeScenario(runWithHelper(twice), id);

    Host host(id);
    const Processes pids = runningProcesses(home, host, id);
    const qint64 runtime = pids.runtime, helper = pids.helper, watcher = pids.watcher;
    QVERIFY(runtime > 0 && helper > 0 && watcher > 0);
    const QDir copies(AgentPaths::runConfigsDirectory());
    // All there before the end: what follows would see them.
    QCOMPARE(copies.entryList(QDir::Files).size(), 1);
    QVERIFY(!test::processIsGone(runtime) && !test::processIsGone(helper) && !test::processIsGone(watcher));

    ::kill(static_cast<pid_t>(host.process.processId()), signal);
    if (twice) {
      QCOMPARE(host.nextLine(), QByteArray("quitting"));
      ::kill(static_cast<pid_t>(host.process.processId()), signal);
    }
    QVERIFY(test::spinUntil([&] { return host.process.state() == QProcess::NotRunning; }, 30000));
    if (quits) {
      QCOMPARE(host.process.exitStatus(), QProcess::NormalExit);
      QCOMPARE(host.process.exitCode(), 0);
    } else {
      QCOMPARE(host.process.exitStatus(), QProcess::CrashExit);
    }
    QVERIFY(test::spinUntil([&] {
      return test::processIsGone(runtime) && test::processIsGone(helper) && test::processIsGone(watcher) &&
             copies.entryList(QDir::Files).isEmpty();
    }, 15000));
    test::setProxyCredential(AgentProvisionService::tokenAccount, std::nullopt);
  }

  // Without the watcher the system still ends the runtime with the app: it
  // was forked by the app's main thread and told to die with it.
  void runtimeDiesWithTheAppEvenWithoutTheWatcher() {
    test::AgentHome home;
    prepare(home);
    const QString id = QStringLiteral("S-ORPHAN");
    home.writeScenario(runWithHelper(), id);
    Host host(id);
    const Processes pids = runningProcesses(home, host, id);
    const qint64 runtime = pids.runtime, helper = pids.helper, watcher = pids.watcher;
    QVERIFY(runtime > 0 && helper > 0 && watcher > 0);

    ::kill(static_cast<pid_t>(watcher), SIGKILL);
    QVERIFY(test::spinUntil([&] { return test::processIsGone(watcher); }, 15000));
    QVERIFY(!test::processIsGone(runtime));
    ::kill(static_cast<pid_t>(host.process.processId()), SIGKILL);
    QVERIFY(test::spinUntil([&] { return test::processIsGone(runtime); }, 15000));
    // The program the runtime started is the watcher's to end: gone with it.
    ::kill(static_cast<pid_t>(helper), SIGKILL);
    test::setProxyCredential(AgentProvisionService::tokenAccount, std::nullopt);
  }

 private:
  // A bundle installed and its configuration (holding the proxy token) written.
  static void prepare(test::AgentHome& home) {
    home.installBundle();
    test::setProxyCredential(AgentProvisionService::tokenAccount, QStringLiteral("proxy-secret"));
    AgentConfigManager(AgentProvisionService::shared())
        .generateConfig(QStringLiteral("proxy-secret"), QStringLiteral("deepseek-chat"), QStringLiteral("standard"));
  }

  struct Host;
  struct Processes {
    qint64 runtime = 0, helper = 0, watcher = 0;
  };
  // The run's runtime, the program it started and the host's watcher, once
  // the runtime waits (zeros where one is missing).
  static Processes runningProcesses(test::AgentHome& home, Host& host, const QString& id);

  // A runtime that waits for a signal, with a program of its own that
  // ignores SIGTERM.
  static QJsonObject runWithHelper(bool ignoresSigterm = false) {
    QJsonArray steps;
    if (ignoresSigterm) steps.append(QJsonObject{{QStringLiteral("ignoreSigterm"), true}});
    steps.append(QJsonObject{{QStringLiteral("spawnChild"), true}});
    steps.append(QJsonObject{{QStringLiteral("waitForSignal"), true}});
    return QJsonObject{{QStringLiteral("steps"), steps}};
  }

  // The program standing for the app, started with this test's environment
  // (its home, its keyring session).
  struct Host {
    QProcess process;
    explicit Host(const QString& sessionId) {
      process.setProgram(QStringLiteral(ZORVA_AGENT_RUN_HOST));
      process.setArguments({sessionId});
      process.setProcessChannelMode(QProcess::SeparateChannels);
      process.setReadChannel(QProcess::StandardOutput);
      process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
      process.start(QIODevice::ReadOnly);
    }
    ~Host() {
      if (process.state() == QProcess::NotRunning) return;
      process.kill();
      process.waitForFinished(10000);
    }
    QByteArray nextLine() {
      if (!test::spinUntil([&] { return process.canReadLine(); }, 30000)) return {};
      return process.readLine().trimmed();
    }
    // The child watcher's pid the program reports; 0 when it reports none.
    qint64 watcher() {
      const QByteArray line = nextLine();
      return line.startsWith("watcher ") ? line.mid(8).toLongLong() : 0;
    }
  };
};

AgentQuitTest::Processes AgentQuitTest::runningProcesses(test::AgentHome& home, Host& host, const QString& id) {
  const QString waiting = home.standinDir() + QStringLiteral("/waiting-") + id;
  if (!test::spinUntil([&] { return QFileInfo::exists(waiting); }, 30000)) return {};
  return {test::pidIn(waiting), test::pidIn(home.standinDir() + QStringLiteral("/child-") + id), host.watcher()};
}

ZORVA_TEST_MAIN(AgentQuitTest)
#include "tst_agent_quit.moc"
