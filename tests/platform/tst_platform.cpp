#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QThread>

using namespace zorva;

class PlatformTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Values are inserted as written, in one pass: nothing in a value is read
  // as a placeholder, whatever it holds.
  void logLinesTakeValuesAsWritten_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("line");
    QTest::newRow("encoded endpoint") << "❌ [APIClient] %1%2 -> %3: %4"
                                      << QStringList{"RequestData ", "/chats/1/artifacts/a%2F%4Fb/3/pdf", "404", "not found"}
                                      << "❌ [APIClient] RequestData /chats/1/artifacts/a%2F%4Fb/3/pdf -> 404: not found";
    QTest::newRow("value holding its own number") << "%1 and %2" << QStringList{"%1", "%2%1"} << "%1 and %2%1";
    QTest::newRow("percent without a value") << "100% of %1, %9 and %" << QStringList{"x"} << "100% of x, %9 and %";
    QTest::newRow("order of placeholders") << "%2 before %1" << QStringList{"a", "b"} << "b before a";
    QTest::newRow("escapes stay") << "%1" << QStringList{"a\\nb \\u0041 %% {} \\%1"} << "a\\nb \\u0041 %% {} \\%1";
    QTest::newRow("no values") << "plain %1" << QStringList{} << "plain %1";
  }
  void logLinesTakeValuesAsWritten() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, values);
    QFETCH(QString, line);
    QCOMPARE(zorva::formatLogText(pattern, values), line);
  }

  void logLineHelperAndSnippets() {
    QStringList lines;
    const zorva::LogSink previous = zorva::setLogSink([&lines](const QString& l) { lines << l; });
    zorva::logLine(u"📌 [X] chat %1 to %2, %3 (%4)", qint64(12), QStringLiteral("%1%2"), true, 2.5);
    zorva::logLine(QStringLiteral("two\nlines"));
    zorva::setLogSink(previous);
    QCOMPARE(lines, (QStringList{"📌 [X] chat 12 to %1%2, true (2.5)", "two lines"}));

    QCOMPARE(zorva::logSnippet(QStringLiteral("short")), QStringLiteral("short"));
    const QString cut = zorva::logSnippet(QString(1000, QLatin1Char('a')));
    QCOMPARE(cut, QString(300, QLatin1Char('a')) + QStringLiteral("… (+700 chars)"));
    // A character of two UTF-16 units is never split.
    const QString emoji = QString(299, QLatin1Char('a')) + QStringLiteral("😀😀");
    QVERIFY(zorva::logSnippet(emoji).startsWith(QString(299, QLatin1Char('a')) + QStringLiteral("…")));
  }

  // Names of saved files, written for real twice (the second gets a number):
  // both fit the file system with room for the atomic write's temporary
  // copy, never cut inside a character, and keep "%2F" as written.
  void savedNamesFitTheFileSystem_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QString cjk(120, QChar(0x6F22));        // 3 bytes each: 360
    const QString cyrillic(120, QChar(0x0416));   // 2 bytes each: 240
    QTest::newRow("plain") << "photo" << "png" << "photo.png" << "photo (1).png";
    QTest::newRow("no extension") << "README" << "" << "README" << "README (1)";
    QTest::newRow("percent signs stay") << "50%2F (%1) %2" << "pdf" << "50%2F (%1) %2.pdf" << "50%2F (%1) %2 (1).pdf";
    QTest::newRow("120 CJK characters") << cjk << "png" << cjk.left(81) + ".png" << cjk.left(79) + " (1).png";
    QTest::newRow("120 Cyrillic, numbered") << cyrillic << "png" << cyrillic + ".png" << cyrillic.left(119) + " (1).png";
    const QString thumbs = QString(235, QLatin1Char('a')) + QStringLiteral("👍🏽");  // 8 bytes, one character
    QTest::newRow("emoji never split") << thumbs << "png" << thumbs + ".png" << QString(235, QLatin1Char('a')) + " (1).png";
    QTest::newRow("absurd extension") << "x" << QString(300, QLatin1Char('y')) << "x." + QString(32, QLatin1Char('y'))
                                      << "x (1)." + QString(32, QLatin1Char('y'));
  }
  void savedNamesFitTheFileSystem() {
    QFETCH(QString, base);
    QFETCH(QString, extension);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTemporaryDir dir;
    for (const QString& expected : {first, second}) {
      const QString path = filenames::firstFreePath(dir.path(), base, extension);
      QCOMPARE(QFileInfo(path).fileName(), expected);
      QVERIFY(filenames::encodedSize(expected) <= filenames::maxNameBytes);
      writeFileAtomically(path, "bytes");  // throws when the name does not fit
      QVERIFY(QFileInfo::exists(path));
    }
  }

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
