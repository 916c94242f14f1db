// The completion notification of a background agent run, over a fake
// freedesktop notification service on the test's private session bus: what it
// says, one notification per session, and what a click may do.
#include "agentviewmodel/AgentCompletionNotifier.h"
#include "app/DeepLinkHandler.h"
#include "app/NotificationTaps.h"
#include "chatviewmodel/GenerationTracking.h"
#include "platform/DesktopNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace zorva;

namespace {

// The desktop's notification service: remembers every Notify call and, like
// a real one, keeps the id of a notification it replaces.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    uint replacesId;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };
  QList<Call> calls;
  uint nextId = 100;

 public Q_SLOTS:
  uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    calls.append({replacesId, summary, body, actions, hints});
    return replacesId != 0 ? replacesId : ++nextId;
  }
};

const QString serviceConnection = QStringLiteral("fake-notifyd");
const QString spooferConnection = QStringLiteral("spoofer");

void emitSignal(QDBusConnection bus, const QString& name, const QVariantList& arguments) {
  QDBusMessage signal =
      QDBusMessage::createSignal(DesktopNotifications::objectPath, DesktopNotifications::interfaceName, name);
  signal.setArguments(arguments);
  QVERIFY(bus.send(signal));
}

// Once this returns, the signals `from` sent before have reached this
// process's session connection and been handed on: a call on `from` returns
// after the bus passed them on, a call on the session connection after they
// came in ahead of its reply, and what that queued is delivered.
void deliveredFrom(QDBusConnection from) {
  const QString bus = QStringLiteral("org.freedesktop.DBus");
  QVERIFY(from.interface()->isServiceRegistered(bus).isValid());
  QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(bus).isValid());
  test::deliverQueued();
}

}  // namespace

class AgentNotificationsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<FakeNotificationService> fake;
  std::unique_ptr<DesktopNotifications> notifications;
  std::unique_ptr<DeepLinkHandler> links;
  std::unique_ptr<NotificationTaps> taps;
  std::unique_ptr<AgentCompletionNotifier> notifier;

  QDBusConnection service() { return QDBusConnection(serviceConnection); }

  uint showAndWait(const QString& sessionId, const QString& text) {
    QSignalSpy shown(notifications.get(), &DesktopNotifications::shown);
    notifier->sendCompletionNotification(sessionId, text, false);
    if (!shown.wait(3000)) return 0;
    return shown.first().first().toUInt();
  }

 private Q_SLOTS:
  void init() {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, serviceConnection);
    QVERIFY(bus.isConnected());
    fake = std::make_unique<FakeNotificationService>();
    QVERIFY(bus.registerObject(DesktopNotifications::objectPath, fake.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(DesktopNotifications::serviceName));
    notifications = std::make_unique<DesktopNotifications>(QDBusConnection::sessionBus());
    links = std::make_unique<DeepLinkHandler>();
    taps = std::make_unique<NotificationTaps>(*notifications, *links);
    notifier = std::make_unique<AgentCompletionNotifier>(*notifications, NotificationCenter::defaultCenter());
  }

  void cleanup() {
    notifier.reset();
    taps.reset();
    notifications.reset();
    service().unregisterService(DesktopNotifications::serviceName);
    service().unregisterObject(DesktopNotifications::objectPath);
    QDBusConnection::disconnectFromBus(serviceConnection);
    QDBusConnection::disconnectFromBus(spooferConnection);
    fake.reset();
  }

  void content_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("media");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    const QString line(100, 'a');
    QTest::newRow("marker only") << "NO_REPLY" << false << "Агент завершил работу" << "";
    QTest::newRow("marker around text") << "  NO_REPLY Готово\nNO_REPLY" << false << "Агент завершил работу" << "Готово";
    QTest::newRow("empty") << "" << true << "Медиа готово" << "";
    QTest::newRow("300 on three lines") << line + "\n" + line + "\r\n" + line << false << "Агент завершил работу"
                                        << line + " " + QString(19, 'a');
    QTest::newRow("user-perceived characters") << QString("👍🏽").repeated(130) << false << "Агент завершил работу"
                                               << QString("👍🏽").repeated(120);
  }
  void content() {
    QFETCH(QString, text);
    QFETCH(bool, media);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QCOMPARE(agentnotification::completionContent(text, media), (agentnotification::Content{title, body}));
  }

  void mediaRule() {
    AgentMessage reply = AgentMessage::streamingReply(QDateTime::currentDateTimeUtc());
    QVERIFY(!agentnotification::hasMedia(reply));
    reply.videoFilePaths << QStringLiteral("/tmp/v.mp4");
    QVERIFY(!agentnotification::hasMedia(reply));  // video alone is not "media ready"
    reply.audioFilePaths << QStringLiteral("/tmp/a.mp3");
    QVERIFY(agentnotification::hasMedia(reply));
    reply.audioFilePaths.clear();
    reply.text = QStringLiteral("Готово\n\n![Изображение](file:///tmp/x.png)");
    QVERIFY(agentnotification::hasMedia(reply));
    reply.text = QStringLiteral("MEDIA: /tmp/y.png");
    QVERIFY(agentnotification::hasMedia(reply));
  }

  void notificationAndAnnouncement() {
    QSignalSpy announced(&NotificationCenter::defaultCenter(), &NotificationCenter::posted);
    QSignalSpy opened(notifier.get(), &AgentCompletionNotifier::openSessionRequested);
    QSignalSpy shown(notifications.get(), &DesktopNotifications::shown);
    notifier->sendCompletionNotification(QStringLiteral("s-1"), QStringLiteral("Готово"), true);
    // The announcement waits for the next turn of the loop.
    QCOMPARE(announced.count(), 0);
    QVERIFY(shown.wait(3000));
    QVERIFY(!announced.isEmpty());
    const auto posted = announced.first().first().value<Notification>();
    QCOMPARE(posted.name, QStringLiteral("AgentSessionCompleted"));
    QCOMPARE(posted.userInfo, (QVariantMap{{QStringLiteral("sessionId"), QStringLiteral("s-1")}}));
    QCOMPARE(opened.count(), 0);  // announced, not clicked

    QCOMPARE(fake->calls.size(), 1);
    const FakeNotificationService::Call& call = fake->calls.first();
    QCOMPARE(call.summary, QStringLiteral("Медиа готово"));
    QCOMPARE(call.body, QStringLiteral("Готово"));
    QCOMPARE(call.replacesId, 0u);
    QVERIFY(call.actions.contains(QStringLiteral("default")));
    QVERIFY(call.hints.contains(QStringLiteral("sound-name")));
  }

  // One notification per session: a later run's takes the earlier one's place,
  // also when it comes before the service has answered for the first.
  void replacementPerSession() {
    const uint a = showAndWait(QStringLiteral("A"), QStringLiteral("first"));
    QVERIFY(a != 0);
    const uint b = showAndWait(QStringLiteral("B"), QStringLiteral("other"));
    QVERIFY(b != a);
    QCOMPARE(showAndWait(QStringLiteral("A"), QStringLiteral("second")), a);
    QCOMPARE(fake->calls.last().replacesId, a);
    QCOMPARE(fake->calls.last().body, QStringLiteral("second"));

    // Three in a row for C, before any answer: the newest replaces the first.
    QSignalSpy shown(notifications.get(), &DesktopNotifications::shown);
    notifier->sendCompletionNotification(QStringLiteral("C"), QStringLiteral("c1"), false);
    notifier->sendCompletionNotification(QStringLiteral("C"), QStringLiteral("c2"), false);
    notifier->sendCompletionNotification(QStringLiteral("C"), QStringLiteral("c3"), false);
    QVERIFY(test::spinUntil([&] { return shown.count() == 2; }));
    const uint c = shown.first().first().toUInt();
    QCOMPARE(fake->calls.last().replacesId, c);
    QCOMPARE(fake->calls.last().body, QStringLiteral("c3"));

    // Once the user dismissed it, the next one is a new notification.
    emitSignal(service(), QStringLiteral("NotificationClosed"), {c, 2u});
    QVERIFY(test::spinUntil([&] { return !notifications->isShown(c); }));
    showAndWait(QStringLiteral("C"), QStringLiteral("c4"));
    QVERIFY(test::spinUntil([&] { return fake->calls.last().body == QLatin1String("c4"); }));
    QCOMPARE(fake->calls.last().replacesId, 0u);
    // c4 went out after anything sent for the three before it: two were.
    qsizetype forTheThree = 0;
    for (const auto& call : fake->calls)
      forTheThree += call.body == QLatin1String("c1") || call.body == QLatin1String("c2") || call.body == QLatin1String("c3");
    QCOMPARE(forTheThree, 2);
  }

  void clickOpensTheSession() {
    const uint a = showAndWait(QStringLiteral("session-a"), QStringLiteral("Готово"));
    showAndWait(QStringLiteral("session-b"), QStringLiteral("Готово"));
    QSignalSpy opened(notifier.get(), &AgentCompletionNotifier::openSessionRequested);
    QSignalSpy tapped(taps.get(), &NotificationTaps::tapped);
    test::LogCapture log;
    emitSignal(service(), QStringLiteral("ActionInvoked"), {a, QStringLiteral("default")});
    QVERIFY(opened.wait(3000));
    QCOMPARE(opened.first().first().toString(), QStringLiteral("session-a"));
    QCOMPARE(tapped.count(), 1);
    QVERIFY(log.contains(QStringLiteral("🔔 [TaskNotification] Agent notification tapped, session=session-a")));
    QVERIFY(!links->pendingChatId());
  }

  void clicksNotOursAreIgnored() {
    const uint a = showAndWait(QStringLiteral("session-a"), QStringLiteral("Готово"));
    QSignalSpy opened(notifier.get(), &AgentCompletionNotifier::openSessionRequested);

    // Another program on the bus pretends to be the service.
    QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, spooferConnection);
    emitSignal(spoofer, QStringLiteral("ActionInvoked"), {a, QStringLiteral("default")});
    // The service, about an id this process never showed, or another action.
    emitSignal(service(), QStringLiteral("ActionInvoked"), {a + 50, QStringLiteral("default")});
    emitSignal(service(), QStringLiteral("ActionInvoked"), {a, QStringLiteral("snooze")});
    deliveredFrom(spoofer);
    deliveredFrom(service());
    QCOMPARE(opened.count(), 0);

    // A closed notification is no longer ours to act on.
    emitSignal(service(), QStringLiteral("NotificationClosed"), {a, 2u});
    emitSignal(service(), QStringLiteral("ActionInvoked"), {a, QStringLiteral("default")});
    deliveredFrom(service());
    QCOMPARE(opened.count(), 0);
  }

  void permissionIsAskedOnce() {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.conf")));
    {
      test::LogCapture log;
      QVERIFY(test::wait(requestNotificationPermissionIfNeeded(*notifications, defaults)));
      QVERIFY(log.contains(QStringLiteral("🔔 [TaskNotification] Permission granted")));
      QCOMPARE(defaults.boolean(QStringLiteral("com.zorvanet.notificationPermissionRequested")), std::optional(true));
    }
    // Asked before: only the current state, nothing logged.
    service().unregisterService(DesktopNotifications::serviceName);
    test::LogCapture log;
    QVERIFY(!test::wait(requestNotificationPermissionIfNeeded(*notifications, defaults)));
    QVERIFY(log.lines().isEmpty());
  }

  // The chat's record of a generation in flight; a file generation asks for no permission.
  void pendingGenerationRecord() {
    using namespace generationtracking;
    const QString asked = QStringLiteral("com.zorvanet.notificationPermissionRequested");
    UserDefaults::standard().remove(asked);
    trackGeneration(42, QStringLiteral("file"), std::nullopt, 978307200.0 + 10.5);
    QCOMPARE(pendingTask(), std::optional(PendingTask{42, QStringLiteral("file"), QString(), 10.5}));
    QVERIFY(!UserDefaults::standard().contains(asked));
    const QJsonObject stored = QJsonDocument::fromJson(*UserDefaults::standard().data(pendingTaskKey)).object();
    QVERIFY(stored.value(QStringLiteral("startedAt")).isDouble());
    QVERIFY(stored.contains(QStringLiteral("chatName")));

    trackGeneration(7, QStringLiteral("image"), QStringLiteral("Котики"), 978307200.0);
    QCOMPARE(pendingTask()->chatId, 7);
    QCOMPARE(pendingTask()->chatName, QStringLiteral("Котики"));
    QVERIFY(test::spinUntil([&] { return UserDefaults::standard().contains(asked); }));

    test::LogCapture log;
    clearGeneration();
    clearGeneration();
    QCOMPARE(pendingTask(), std::nullopt);
    QCOMPARE(log.lines().size(), 2);
  }
};

QTEST_GUILESS_MAIN(AgentNotificationsTest)
#include "tst_agent_notifications.moc"
