/*
 * Drives NetworkMonitor with scripted path updates and checks its state, the notifications it
 * posts, its log lines and its changed signal. Each table row is a list of steps, and each step is
 * sent as one path update. The outcome is checked only after changed has fired once per step. A
 * separate case uses a source that reports nothing and expects the monitor to stay online without
 * posting.
 */
#include "api/NetworkMonitor.h"
#include "platform/NotificationCenter.h"
#include "support/TestSupport.h"

using namespace zorva;

namespace {
// Paths are reported by the test; nothing here reads the machine's network.
class ScriptedPathSource final : public NetworkPathSource {
 public:
  // Reports nothing by itself, so the monitor's initial state can be checked before the first
  // scripted update.
  void start() override {}
  void report(bool satisfied, bool wifi = false, bool cellular = false, bool ethernet = false) {
    Q_EMIT pathUpdated(NetworkPath{satisfied, wifi, cellular, ethernet});
  }
};
}  // namespace

class NetworkMonitorTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void transitions_data() {
    // Each step: s|u (satisfied or not) followed by interface letters w c e.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedPosts");
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QString>("finalType");
    QTest::addColumn<bool>("finalConnected");

    QTest::newRow("online at start over wifi") << QStringList{"sw"} << QStringList{} << QStringList{} << "WiFi" << true;
    // The monitor starts out connected, so a first "u" is already a change and posts, while a
    // first "sw" is not.
    QTest::newRow("offline at start") << QStringList{"u"} << QStringList{"networkDidBecomeUnavailable"}
                                      << QStringList{"📡 [NetworkMonitor] 🔴 Offline"} << "Unknown" << false;
    // Five updates but two changes of connectivity: the first "u" and the first "se" post and log,
    // the repeats do neither.
    QTest::newRow("repeats post once each way")
        << QStringList{"u", "u", "u", "se", "se"}
        << QStringList{"networkDidBecomeUnavailable", "networkDidBecomeAvailable"}
        << QStringList{"📡 [NetworkMonitor] 🔴 Offline", "📡 [NetworkMonitor] 🟢 Online (Ethernet)"} << "Ethernet" << true;
    QTest::newRow("wifi and ethernet reports wifi") << QStringList{"u", "swe"}
                                                    << QStringList{"networkDidBecomeUnavailable", "networkDidBecomeAvailable"}
                                                    << QStringList{"📡 [NetworkMonitor] 🔴 Offline", "📡 [NetworkMonitor] 🟢 Online (WiFi)"}
                                                    << "WiFi" << true;
    QTest::newRow("other interface only is Unknown") << QStringList{"s"} << QStringList{} << QStringList{} << "Unknown" << true;
    // The type changes from WiFi to Ethernet while the connection stays up, so there is neither a
    // post nor a log line.
    QTest::newRow("wifi to ethernet posts nothing") << QStringList{"sw", "se"} << QStringList{} << QStringList{} << "Ethernet" << true;
    QTest::newRow("cellular") << QStringList{"u", "sc"} << QStringList{"networkDidBecomeUnavailable", "networkDidBecomeAvailable"}
                              << QStringList{"📡 [NetworkMonitor] 🔴 Offline", "📡 [NetworkMonitor] 🟢 Online (Cellular)"}
                              << "Cellular" << true;
  }

  void transitions() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expectedPosts);
    QFETCH(QStringList, expectedLines);
    QFETCH(QString, finalType);
    QFETCH(bool, finalConnected);

    auto source = std::make_unique<ScriptedPathSource>();
    // The monitor takes ownership of the source, so this plain pointer is good only while the
    // monitor lives.
    auto* script = source.get();
    NetworkMonitor monitor(std::move(source));
    QCOMPARE(monitor.isConnected(), true);
    QCOMPARE(monitor.connectionType(), QStringLiteral("Unknown"));

    QStringList posts;
    QObject context;
    for (const QString& name : {notifications::networkDidBecomeAvailable, notifications::networkDidBecomeUnavailable})
      NotificationCenter::defaultCenter().observe(name, &context, [&posts, &monitor, finalConnected](const Notification& n) {
        // Observers see the new values already in place.
        Q_UNUSED(finalConnected);
        // A failed QCOMPARE returns from this lambda only: the test is marked as failed, but the
        // steps go on and the name is not recorded.
        QCOMPARE(monitor.isConnected(), n.name == notifications::networkDidBecomeAvailable);
        posts << n.name;
      });
    QSignalSpy changes(&monitor, &NetworkMonitor::changed);
    test::LogCapture log;
    for (const QString& step : steps)
      script->report(step.startsWith(QLatin1Char('s')), step.contains(QLatin1Char('w')), step.contains(QLatin1Char('c')),
                     step.contains(QLatin1Char('e')));
    // Keeps the event loop running until the updates have come through; the checks below would
    // otherwise look at a half-played script. For "u", "u", "u", "se", "se" it waits for five
    // signals, although only two notifications are expected.
    QTRY_COMPARE(changes.size(), steps.size());  // every update re-publishes
    QCOMPARE(posts, expectedPosts);
    QCOMPARE(log.lines(), expectedLines);
    QCOMPARE(monitor.connectionType(), finalType);
    QCOMPARE(monitor.isConnected(), finalConnected);
  }

  void noBackendMeansAssumedOnline() {
    class Silent final : public NetworkPathSource {
      void start() override {}
    };
    QStringList posts;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::networkDidBecomeUnavailable, &context,
                                                [&posts](const Notification& n) { posts << n.name; });
    NetworkMonitor monitor(std::make_unique<Silent>());
    // Gives a notification queued during construction the chance to arrive, since the check for no
    // posts would otherwise prove little.
    zorva::test::deliverQueued();
    QVERIFY(monitor.isConnected());
    QVERIFY(posts.isEmpty());
  }
};

ZORVA_TEST_MAIN(NetworkMonitorTest)
#include "tst_network_monitor.moc"
