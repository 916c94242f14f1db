#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QThread>

using namespace zorva;

class PlatformTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keysBuiltFromDataStayKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("slash") << "chats_org/../personal";
    QTest::newRow("backslash") << "chats_org\\x";
    QTest::newRow("percent") << "chats_%2F";
    QTest::newRow("plain") << "com.zorvanet.authToken";
  }
  void keysBuiltFromDataStayKeys() {
    QFETCH(QString, key);
    const QString path = UserDefaults::storeDirectory() + QStringLiteral("/keys.conf");
    {
      UserDefaults d(path);
      d.set(QStringLiteral("chats_personal"), QStringLiteral("mine"));
      d.set(key, QStringLiteral("theirs"));
    }
    UserDefaults reread(path);
    QCOMPARE(reread.string(key), std::optional<QString>(QStringLiteral("theirs")));
    QCOMPARE(reread.string(QStringLiteral("chats_personal")), std::optional<QString>(QStringLiteral("mine")));
    QVERIFY(reread.keys().contains(key));
    reread.remove(key);
    QVERIFY(!reread.contains(key));
    QVERIFY(reread.contains(QStringLiteral("chats_personal")));
  }

  void typedReads() {
    UserDefaults d(UserDefaults::storeDirectory() + QStringLiteral("/typed.conf"));
    d.set(QStringLiteral("b"), true);
    d.set(QStringLiteral("n"), 42);
    d.set(QStringLiteral("s"), QStringLiteral("text"));
    UserDefaults reread(d.filePath());
    QCOMPARE(reread.boolean(QStringLiteral("b")), std::optional<bool>(true));
    QCOMPARE(reread.integer(QStringLiteral("n")), std::optional<qint64>(42));
    QCOMPARE(reread.boolean(QStringLiteral("s")), std::nullopt);
    QCOMPARE(reread.integer(QStringLiteral("missing")), std::nullopt);
  }

  void unusableSuiteIsNone() {
    QDir().mkpath(UserDefaults::storeDirectory() + QStringLiteral("/broken.suite.conf"));
    QVERIFY(!UserDefaults::suite(QStringLiteral("broken.suite")));
    QVERIFY(!UserDefaults::suite(QStringLiteral("../escape")));
    QVERIFY(UserDefaults::suite(QStringLiteral("group.com.zorvanet.app")));
  }

  void notificationsReachTheObserversThread() {
    auto& center = NotificationCenter::defaultCenter();
    QObject context;
    QList<QThread*> threads;
    QVariantMap info;
    center.observe(QStringLiteral("zorvaTest"), &context, [&](const Notification& n) {
      threads << QThread::currentThread();
      info = n.userInfo;
    });
    center.post(QStringLiteral("otherName"));
    center.post(QStringLiteral("zorvaTest"), {}, {{QStringLiteral("k"), 1}});
    QCOMPARE(threads.size(), 1);  // synchronous on the posting thread
    std::unique_ptr<QThread> worker(QThread::create([&center] { center.post(QStringLiteral("zorvaTest")); }));
    worker->start();
    worker->wait();
    QTRY_COMPARE(threads.size(), 2);
    QCOMPARE(threads.at(1), QThread::currentThread());
    QCOMPARE(info.value(QStringLiteral("k")).toInt(), 0);
  }
};

ZORVA_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
