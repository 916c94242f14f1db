#include "platform/AppLifetime.h"
#include "platform/FileDialogPlaces.h"
#include "platform/FileNames.h"
#include "platform/KeyValueDatabase.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/QtTranslations.h"
#include "platform/SaveDialogModel.h"
#include "platform/SaveFailures.h"
#include "platform/ShaderDiskCache.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorva;

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Why `bytes` could not be written to `path` atomically; empty when they were.
QString writeFailure(const QString& path, const QByteArray& bytes) {
  try {
    writeFileAtomically(path, bytes);
    return {};
  } catch (const FileError& e) {
    return e.description();
  }
}

QStringList asideCopiesOf(const QString& path) {
  const QFileInfo info(path);
  return QDir(info.absolutePath()).entryList({info.completeBaseName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

}  // namespace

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
    QTest::newRow("plain") << "photo" << "png" << "photo.png" << "photo (1).png";
    QTest::newRow("no extension") << "README" << "" << "README" << "README (1)";
    QTest::newRow("percent signs stay") << "50%2F (%1) %2" << "pdf" << "50%2F (%1) %2.pdf" << "50%2F (%1) %2 (1).pdf";
    QTest::newRow("120 CJK characters") << cjk << "png" << cjk.left(83) + ".png" << cjk.left(82) + " (1).png";
    const QString cyrillicPast = QString(124, QChar(0x0416));  // 248 bytes
    QTest::newRow("124 Cyrillic, numbered") << cyrillicPast << "png" << cyrillicPast + ".png"
                                            << cyrillicPast.left(123) + " (1).png";
    const QString thumbs = QString(243, QLatin1Char('a')) + QStringLiteral("👍🏽");  // 8 bytes, one character
    QTest::newRow("emoji never split") << thumbs << "png" << thumbs + ".png" << QString(243, QLatin1Char('a')) + " (1).png";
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

  // A name from the service, a link or a process as the file name it
  // becomes, written for real: no folder part, no hidden file, no control or
  // bidi character, the extension kept within the file system's 255 bytes,
  // the fallback for what is left empty.
  void namesFromOutside_data() {
    QTest::addColumn<QString>("outside");
    QTest::addColumn<QString>("name");
    const QString fallback = QStringLiteral("file.bin");
    QTest::newRow("plain") << "report.pdf" << "report.pdf";
    QTest::newRow("Cyrillic and spaces kept") << "Отчёт за май.pdf" << "Отчёт за май.pdf";
    QTest::newRow("percent signs as written") << "50%2F (%1).pdf" << "50%2F (%1).pdf";
    QTest::newRow("folders before it") << "../../.profile" << "profile";
    QTest::newRow("backslashes as folders") << "..\\..\\evil.sh" << "evil.sh";
    QTest::newRow("hidden") << ".bashrc" << "bashrc";
    QTest::newRow("dots and spaces before it") << " . ..x.txt" << "x.txt";
    QTest::newRow("spaces after it") << "notes.txt \t " << "notes.txt";
    QTest::newRow("a line break") << "evil\nname.sh" << "evilname.sh";
    QTest::newRow("C0, DEL and C1") << QStringLiteral("a\u0001b\u007fc\u0085d\u009f\u001b[31m.txt") << "abcd[31m.txt";
    QTest::newRow("a right-to-left override") << QStringLiteral("invoice\u202Efdp.exe") << "invoicefdp.exe";
    QTest::newRow("embeddings and isolates")
        << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u2066e\u2067f\u2068g\u2069.png") << "abcdefg.png";
    QTest::newRow("a lone surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b.txt")
                                      << QStringLiteral("a\uFFFDb.txt");
    const std::pair<const char*, QString> empty[] = {
        {"nothing", QString()},   {"a dot", QStringLiteral(".")},    {"two dots", QStringLiteral("..")},
        {"four dots", QStringLiteral("....")}, {"spaces", QStringLiteral("   ")}, {"a folder", QStringLiteral("x/")},
        {"controls only", QStringLiteral("\n\u202E\u0007")}};
    for (const auto& [label, text] : empty) QTest::addRow("left empty: %s", label) << text << fallback;
    QTest::newRow("1000 characters keep the extension") << QString(1000, u'K') + ".mp4" << QString(251, u'K') + ".mp4";
    const QString cjk(120, QChar(0x6F22));  // 3 bytes each
    QTest::newRow("CJK cut in bytes") << cjk + ".png" << cjk.left(83) + ".png";
    const QString thumbs = QString(250, u'a') + QStringLiteral("👍🏽");  // an 8-byte character
    QTest::newRow("a character never split") << thumbs + ".png" << QString(250, u'a') + ".png";
  }
  void namesFromOutside() {
    QFETCH(QString, outside);
    QFETCH(QString, name);
    const QString made = filenames::safeName(outside, QStringLiteral("file.bin"));
    QCOMPARE(made, name);
    QVERIFY(filenames::encodedSize(made) <= 255);
    QTemporaryDir dir;
    const QString failure = writeFailure(dir.filePath(made), "bytes");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{made});
  }

  // Every name the file system takes is saved, up to its 255 bytes: the
  // temporary sibling of the write never makes it too long.
  void namesUpToTheLimitSave_data() {
    QTest::addColumn<QString>("name");
    for (int bytes : {247, 248, 250, 254, 255})
      QTest::addRow("%d ASCII bytes", bytes) << QString(bytes - 4, u'n') + ".png";
    QTest::newRow("255 bytes of CJK") << QString(85, QChar(0x6587));
    QTest::newRow("255 bytes of Cyrillic and a dot") << QString(127, QChar(0x0436)) + ".";
  }
  void namesUpToTheLimitSave() {
    QFETCH(QString, name);
    QVERIFY(filenames::encodedSize(name) >= 247 && filenames::encodedSize(name) <= 255);
    QTemporaryDir dir;
    for (const char* bytes : {"first", "second"}) {  // the replace, too
      const QString failure = writeFailure(dir.filePath(name), bytes);
      QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    QCOMPARE(readAll(dir.filePath(name)), QByteArray("second"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
  }

  // Why a save failed, in the words the user reads, each condition made
  // real where a test can make it without root rights or a mount of its
  // own; the log gives the system's reason without the file's name.
  void saveFailuresSayWhy_data() {
    QTest::addColumn<int>("code");  // 0: made real
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder without write rights") << 0 << ": нет прав на запись в эту папку";
    QTest::newRow("a full disk") << 0 << ": на диске нет места";
    QTest::newRow("a missing folder") << 0 << ": папка не найдена";
    QTest::newRow("a file where the folder should be") << 0 << ": папка не найдена";
    QTest::newRow("a folder under the name") << 0 << ": под этим именем уже есть папка";
    QTest::newRow("a name past 255 bytes") << 0 << ": слишком длинное имя";
    QTest::newRow("not permitted") << EPERM << ": нет прав на запись в эту папку";
    QTest::newRow("a read-only disk") << EROFS << ": диск доступен только для чтения";
    QTest::newRow("no space left") << ENOSPC << ": на диске нет места";
    QTest::newRow("over the quota") << EDQUOT << ": на диске нет места";
    QTest::newRow("another reason") << EIO << "";
  }
  void saveFailuresSayWhy() {
    QFETCH(int, code);
    QFETCH(QString, reason);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QTemporaryDir dir;
    const QString name = QStringLiteral("секрет.png");
    std::optional<FileError> failure;
    if (code != 0) {
      failure = FileError(QStringLiteral("Cannot write ") + dir.filePath(name), code);
    } else {
      QString path = dir.filePath(name);
      QByteArray bytes = "picture";
      std::optional<test::FileSizeLimit> full;
      if (tag == QLatin1String("a folder without write rights")) {
        // Root may write anywhere a mode allows; no one creates a file in sysfs.
        const QString locked = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(locked));
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        path = (::geteuid() == 0 ? QStringLiteral("/sys") : locked) + u'/' + name;
      } else if (tag == QLatin1String("a full disk")) {
        full.emplace(4096);
        bytes = QByteArray(64 * 1024, 'x');
      } else if (tag == QLatin1String("a missing folder")) {
        path = dir.filePath(QStringLiteral("нет/") + name);
      } else if (tag == QLatin1String("a file where the folder should be")) {
        writeFileAtomically(dir.filePath(QStringLiteral("notes.txt")), "text");
        path = dir.filePath(QStringLiteral("notes.txt/") + name);
      } else if (tag == QLatin1String("a folder under the name")) {
        QVERIFY(QDir().mkpath(dir.filePath(name + QStringLiteral("/inside"))));
      } else if (tag == QLatin1String("a name past 255 bytes")) {
        path = dir.filePath(QString(128, QChar(0x0436)));  // 256 bytes
      }
      try {
        writeFileAtomically(path, bytes);
      } catch (const FileError& e) {
        failure = e;
      }
      full.reset();
      QVERIFY2(failure, "the write did not fail");
      QVERIFY(!QFileInfo(path).isFile());
    }
    test::LogCapture log;
    QCOMPARE(saveFailureText(*failure, QStringLiteral("Saver")), QStringLiteral("Не удалось сохранить файл") + reason);
    QCOMPARE(saveFailureMessage(failure->code()), QStringLiteral("Не удалось сохранить файл") + reason);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("❌ [Saver] The file could not be written: ") +
                                      QString::fromLocal8Bit(std::strerror(failure->code()))});
    // Nothing of the write is left beside the folder's files.
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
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

  // A disk with no room for the settings: the file stays as it was (Qt's
  // own write would put a cut file in its place), the failure is logged
  // once, and the latest settings are written once there is room again,
  // with no further change needed.
  void settingsWaitForRoomOnTheDisk() {
    const QString conf = UserDefaults::storeDirectory() + QStringLiteral("/full.conf");
    QFile::remove(conf);
    UserDefaults d(conf);
    d.setRetryInterval(20);
    d.set(QStringLiteral("kept"), QStringLiteral("earlier"));
    d.sync();
    QVERIFY(!d.isFailing());
    const auto read = [&] {
      QFile file(conf);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray earlier = read();
    QVERIFY(earlier.contains("earlier"));
    test::LogCapture log;
    {
      test::FileSizeLimit full(4096);
      d.set(QStringLiteral("big"), QByteArray(64 * 1024, 'x'));
      d.set(QStringLiteral("latest"), QStringLiteral("one"));
      d.sync();
      QVERIFY(d.isFailing());
      d.set(QStringLiteral("latest"), QStringLiteral("two"));
      d.sync();
      QCOMPARE(read(), earlier);
      QCOMPARE(d.string(QStringLiteral("latest")), QStringLiteral("two"));  // kept in memory
      full.lift();
    }
    QCOMPARE(log.lines().filter(QStringLiteral("❌ [UserDefaults] Cannot write full.conf")).size(), 1);
    QTRY_VERIFY(!d.isFailing());
    QVERIFY(log.contains(QStringLiteral("💾 [UserDefaults] full.conf is written again")));
    UserDefaults reread(conf);
    QCOMPARE(reread.string(QStringLiteral("latest")), QStringLiteral("two"));
    QCOMPARE(reread.data(QStringLiteral("big"))->size(), 64 * 1024);
    QCOMPARE(reread.string(QStringLiteral("kept")), QStringLiteral("earlier"));
  }

  // Many changes to a few settings while the disk is full: once there is
  // room for the file again (not for every change made meanwhile), the
  // latest settings are written.
  void settingsWrittenOnceRoomForTheFileIsBack() {
    const QString conf = UserDefaults::storeDirectory() + QStringLiteral("/reserve.conf");
    QFile::remove(conf);
    UserDefaults d(conf);
    d.setRetryInterval(20);
    d.set(QStringLiteral("seed"), QStringLiteral("x"));
    d.sync();
    QVERIFY(!d.isFailing());
    const auto key = [](int k) { return QStringLiteral("draft%1").arg(k); };
    const auto text = [](int change) { return QString(3000, QChar(u'a' + change % 26)); };
    {
      test::FileSizeLimit full(4096);
      for (int change = 0; change < 80; ++change) {
        d.set(key(change % 5), text(change));
        d.sync();
      }
      QVERIFY(d.isFailing());
    }
    // Room for about four times the file (15 KB), no more.
    test::FileSizeLimit nearlyFull(64 * 1024);
    QTRY_VERIFY(!d.isFailing());
    nearlyFull.lift();
    UserDefaults reread(conf);
    for (int k = 0; k < 5; ++k) QCOMPARE(reread.string(key(k)), text(75 + k));
  }

  // A file that is no settings file is kept aside (as the data cache keeps
  // an unreadable database), logged, and the settings start from the
  // defaults; its junk never reaches the next write. A file as people edit
  // it is read as it is.
  void unreadableSettingsFileIsSetAside_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("why");  // empty: read as settings
    QByteArray random(2000, Qt::Uninitialized);
    QRandomGenerator(55).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    QTest::newRow("random bytes") << random << "it is not UTF-8 text";
    QTest::newRow("prose") << QByteArray("Dear diary,\ntoday=fine\n") << "line 1 is not a setting";
    QTest::newRow("NUL bytes") << QByteArray("[General]\nname=a\0b\n", 20) << "it holds NUL bytes";
    QTest::newRow("edited by hand") << QByteArray("\xEF\xBB\xBF; mine\n# also mine\n\n[General]\r\nname = Вася\nnote=one \\\n  two\n")
                                    << "";
  }
  void unreadableSettingsFileIsSetAside() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, why);
    const QString conf = UserDefaults::storeDirectory() + QStringLiteral("/garbage.conf");
    for (const QString& earlier : asideCopiesOf(conf)) QFile::remove(UserDefaults::storeDirectory() + u'/' + earlier);
    {
      QFile file(conf);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(contents);
    }
    test::LogCapture log;
    {
      UserDefaults d(conf);
      if (why.isEmpty()) {
        QVERIFY(!log.contains(QStringLiteral("🧹")));
        QVERIFY(asideCopiesOf(conf).isEmpty());
        QCOMPARE(d.string(QStringLiteral("name")), QStringLiteral("Вася"));
        QCOMPARE(d.keys().size(), 2);
        return;
      }
      QVERIFY2(log.contains(QStringLiteral("🧹 [UserDefaults] garbage.conf could not be read (%1): kept as garbage.unreadable-")
                                .arg(why)),
               qPrintable(log.lines().join(u'\n')));
      QVERIFY(d.keys().isEmpty());
      d.set(QStringLiteral("tourSeen"), true);
    }
    const QStringList aside = asideCopiesOf(conf);
    QCOMPARE(aside.size(), 1);
    QVERIFY(aside.first().endsWith(QLatin1String(".conf")));
    const QString asidePath = UserDefaults::storeDirectory() + u'/' + aside.first();
    QCOMPARE(readAll(asidePath), contents);
    QCOMPARE(QFile::permissions(asidePath) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    UserDefaults reread(conf);
    QCOMPARE(reread.keys(), QStringList{QStringLiteral("tourSeen")});
    QVERIFY(readAll(conf).size() < 64);
  }

  // Something that is no folder where a store's folder goes, or no file
  // where the settings file goes: kept aside for the user as an unreadable
  // store is, and the store works (every start would otherwise be a first
  // one, every change lost, the cache never used).
  void whatStandsInAStoresWayIsSetAside_data() {
    QTest::addColumn<QString>("store");    // settings or database
    QTest::addColumn<QString>("blocked");  // the path below the store's root that is in the way
    QTest::addColumn<QString>("kind");     // file, folder, fifo or link
    QTest::addColumn<QString>("logged");
    QTest::newRow("settings folder a file") << "settings" << "way" << "file" << "stood where the settings folder goes";
    QTest::newRow("settings folder a dead link") << "settings" << "way" << "link" << "stood where the settings folder goes";
    QTest::newRow("settings file a folder") << "settings" << "way/zorva.conf" << "folder" << "(it is a folder)";
    QTest::newRow("settings file a pipe") << "settings" << "way/zorva.conf" << "fifo" << "(it is not a file)";
    QTest::newRow("data folder a file") << "database" << "way" << "file" << "stood where the database's folder goes";
    QTest::newRow("a folder above it a file") << "database" << "way" << "file" << "stood where the database's folder goes";
  }
  void whatStandsInAStoresWayIsSetAside() {
    QFETCH(QString, store);
    QFETCH(QString, blocked);
    QFETCH(QString, kind);
    QFETCH(QString, logged);
    const bool settings = store == QLatin1String("settings");
    const QString root = QStandardPaths::writableLocation(settings ? QStandardPaths::GenericConfigLocation
                                                                   : QStandardPaths::GenericDataLocation);
    const QString top = root + QStringLiteral("/way");
    QDir(top).removeRecursively();
    QFile::remove(top);
    for (const QString& name : QDir(root).entryList({QStringLiteral("way.unreadable-*")}, QDir::AllEntries | QDir::System))
      QFileInfo(root + u'/' + name).isDir() ? (void)QDir(root + u'/' + name).removeRecursively()
                                            : (void)QFile::remove(root + u'/' + name);
    const QString depth = QTest::currentDataTag() == QLatin1String("a folder above it a file") ? QStringLiteral("/deeper") : QString();
    const QString path = top + depth + (settings ? QStringLiteral("/zorva.conf") : QStringLiteral("/cache.sqlite"));
    const QString inTheWay = root + u'/' + blocked;
    QVERIFY(QDir().mkpath(QFileInfo(inTheWay).absolutePath()));
    if (kind == QLatin1String("file")) {
      QFile file(inTheWay);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("the user's");
    } else if (kind == QLatin1String("link")) {
      QVERIFY(QFile::link(root + QStringLiteral("/nowhere"), inTheWay));
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(inTheWay + QStringLiteral("/inside")));
    } else {
      QCOMPARE(::mkfifo(QFile::encodeName(inTheWay).constData(), 0600), 0);
    }
    test::LogCapture log;
    if (settings) {
      {
        UserDefaults d(path);
        d.set(QStringLiteral("kept"), QStringLiteral("yes"));
        d.sync();
        QVERIFY(!d.isFailing());
      }
      UserDefaults reread(path);
      QCOMPARE(reread.string(QStringLiteral("kept")), QStringLiteral("yes"));
    } else {
      {
        KeyValueDatabase database(path);
        QVERIFY(database.isOpen());
        QVERIFY(database.set(QStringLiteral("k"), "v"));
      }
      KeyValueDatabase reread(path);
      QCOMPARE(reread.value(QStringLiteral("k")), std::optional<QByteArray>("v"));
    }
    QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
    // Kept, under a name that says so, with what it held.
    const QFileInfo blockedInfo(inTheWay);
    const QStringList aside = QDir(blockedInfo.absolutePath())
                                  .entryList({blockedInfo.completeBaseName() + QStringLiteral(".unreadable-*")},
                                             QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    const QString kept = blockedInfo.absolutePath() + u'/' + aside.first();
    if (kind == QLatin1String("file")) QCOMPARE(readAll(kept), QByteArray("the user's"));
    if (kind == QLatin1String("folder")) QVERIFY(QFileInfo(kept + QStringLiteral("/inside")).isDir());
    if (kind == QLatin1String("link")) QVERIFY(QFileInfo(kept).isSymLink());
  }

  // Each store set aside is kept, owner-only: the newest few copies stay
  // (each may be large), older ones go and are named; a name of the same
  // look that is not such a copy is the user's and stays. A folder in a
  // store's place is kept as a folder 0700, its side files with it.
  void keptCopiesOfAnUnreadableStore_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("a file") << false;
    QTest::newRow("a folder, with side files") << true;
  }
  void keptCopiesOfAnUnreadableStore() {
    QFETCH(bool, folder);
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("cache.sqlite"));
    const QStringList sides{QStringLiteral("-wal")};
    const QString users = dir.filePath(QStringLiteral("cache.unreadable-mine.sqlite"));
    QVERIFY(QFile(users).open(QIODevice::WriteOnly));
    QStringList keptNames, removedNames;
    for (int round = 1; round <= keptUnreadableCopies + 2; ++round) {
      const QByteArray contents = "store " + QByteArray::number(round);
      if (folder) {
        QVERIFY(QDir().mkpath(store + QStringLiteral("/inside")));
        QVERIFY(::chmod(QFile::encodeName(store).constData(), 0755) == 0);
        QFile inside(store + QStringLiteral("/inside/f"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
        inside.write(contents);
        QFile side(store + sides.first());
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write(contents);
      } else {
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
      }
      const SetAside aside = setAsideUnreadable(store, sides);
      QVERIFY2(!aside.name.isEmpty(), qPrintable(QString::number(round)));
      QVERIFY(!QFileInfo::exists(store));
      keptNames.prepend(aside.name);
      const QStringList gone = keptNames.mid(keptUnreadableCopies);
      keptNames = keptNames.mid(0, keptUnreadableCopies);
      QCOMPARE(aside.removed, gone);
      removedNames += gone;
    }
    QCOMPARE(removedNames.size(), 2);
    // The newest stay, newest first, each with what it held; nothing else of theirs is left.
    for (int i = 0; i < keptNames.size(); ++i) {
      const QString path = dir.filePath(keptNames.at(i));
      const QByteArray contents = "store " + QByteArray::number(keptUnreadableCopies + 2 - i);
      struct stat st {};
      QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
      QCOMPARE(int(st.st_mode & 07777), folder ? 0700 : 0600);
      QCOMPARE(readAll(folder ? path + QStringLiteral("/inside/f") : path), contents);
      if (folder) QCOMPARE(readAll(path + sides.first()), contents);
    }
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected = keptNames;
    if (folder)
      for (const QString& name : std::as_const(keptNames)) expected << name + sides.first();
    expected << QFileInfo(users).fileName();
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);
  }

  // A file the store wrote before it checked what it reads, with every kind
  // of value and the lines that look most like junk: taken as it is.
  void settingsFileOfAnEarlierVersionIsKept() {
    const QString conf = UserDefaults::storeDirectory() + QStringLiteral("/earlier.conf");
    QFile::remove(conf);
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) everyByte.append(char(b));
    const QVariantMap map{{QStringLiteral("k"), 1}, {QStringLiteral("список"), QStringList{QStringLiteral("a")}}};
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("currentOrganizationId"), QStringLiteral("org-1")},
        {QStringLiteral("chats_org/../x"), QStringLiteral("slash in the key")},
        {QStringLiteral("[not a section]"), QStringLiteral("; not a comment")},
        {QStringLiteral("a=b"), QStringLiteral("=, \"quoted\";")},
        {QStringLiteral("name"), QStringLiteral("Вася 😀")},
        {QStringLiteral("lines"), QStringLiteral("one\ntwo\r\n\tthree")},
        {QStringLiteral("trailing"), QStringLiteral("C:\\dir\\")},
        {QStringLiteral("bytes"), everyByte},
        {QStringLiteral("list"), QStringList{QStringLiteral("x, y"), QString()}},
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), 42},
        {QStringLiteral("ratio"), 2.5},
        {QStringLiteral("map"), map},
    };
    {
      UserDefaults earlier(conf);
      for (const auto& [key, value] : values) earlier.set(key, value);
    }
    const QByteArray written = readAll(conf);
    test::LogCapture log;
    UserDefaults d(conf);
    QVERIFY2(!log.contains(QStringLiteral("could not be read")), qPrintable(log.lines().join(u'\n')));
    QVERIFY(asideCopiesOf(conf).isEmpty());
    QCOMPARE(d.keys().size(), values.size());
    QCOMPARE(d.data(QStringLiteral("bytes")), everyByte);
    for (const auto& [key, value] : values)
      if (value.typeId() == QMetaType::QString) QCOMPARE(d.string(key), value.toString());
    QCOMPARE(d.value(QStringLiteral("map")).toMap(), map);
    QCOMPARE(readAll(conf), written);
  }

  // A name typed in the save dialog becomes the path written: the chosen
  // filter's extension is added to a name typed without one of its own.
  void savedPathTakesTheFiltersExtension_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QString>("path");
    const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")};
    QTest::newRow("typed without one") << "/home/a/photo" << images << "/home/a/photo.png";
    QTest::newRow("has the filter's") << "/home/a/photo.jpeg" << images << "/home/a/photo.jpeg";
    QTest::newRow("in capitals") << "/home/a/PHOTO.JPG" << images << "/home/a/PHOTO.JPG";
    QTest::newRow("another type's") << "/home/a/photo.gif" << images << "/home/a/photo.gif.png";
    QTest::newRow("dots in the name") << "/home/a/v1.2 report" << images << "/home/a/v1.2 report.png";
    QTest::newRow("only the extension") << "/home/a/.png" << images << "/home/a/.png.png";
    QTest::newRow("with dots given") << "/home/a/clip" << QStringList{QStringLiteral(".mp4")} << "/home/a/clip.mp4";
    QTest::newRow("any file") << "/home/a/notes" << QStringList{QStringLiteral("*")} << "/home/a/notes";
    QTest::newRow("no filter") << "/home/a/notes" << QStringList{} << "/home/a/notes";
    QTest::newRow("Cyrillic") << "/home/a/Снимок" << images << "/home/a/Снимок.png";
  }
  void savedPathTakesTheFiltersExtension() {
    QFETCH(QString, chosen);
    QFETCH(QStringList, extensions);
    QFETCH(QString, path);
    QCOMPARE(FileDialogPlaces::withExtension(chosen, extensions), path);
  }

  // What the save dialog decides for a name typed in the folder it shows:
  // a folder is entered, a free name is written, a taken one is asked about;
  // the disk is looked at off the window's thread.
  void saveDialogReadsANameInTheFolderShown_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("path");
    QTest::newRow("a new name") << "bar" << "chosen" << "bar.png";
    QTest::newRow("spaces round it") << "  bar  " << "chosen" << "bar.png";
    QTest::newRow("another offered type's extension") << "bar.JPG" << "chosen" << "bar.JPG";
    QTest::newRow("an extension not offered") << "bar.gif" << "chosen" << "bar.gif.png";
    QTest::newRow("taken once the extension is added") << "foo" << "replaceAsked" << "foo.png";
    QTest::newRow("a dangling link") << "link.png" << "replaceAsked" << "link.png";
    QTest::newRow("a folder") << "Альбом" << "folderEntered" << "Альбом";
    QTest::newRow("a path into a folder") << "Альбом/bar" << "chosen" << "Альбом/bar.png";
    QTest::newRow("the folder above") << "Альбом/.." << "folderEntered" << "";
    QTest::newRow("an empty name") << "   " << "" << "";
    // The home folder is the test's folder here.
    QTest::newRow("~") << "~" << "folderEntered" << "";
    QTest::newRow("~/") << "~/" << "folderEntered" << "";
    QTest::newRow("~/ and a folder") << "~/Альбом" << "folderEntered" << "Альбом";
    QTest::newRow("~/ and a new name") << "~/Альбом/bar" << "chosen" << "Альбом/bar.png";
    QTest::newRow("~/ and a taken name") << "~/foo" << "replaceAsked" << "foo.png";
    QTest::newRow("~ and a name is a name") << "~bar" << "chosen" << "shown/~bar.png";
  }
  void saveDialogReadsANameInTheFolderShown() {
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QFETCH(QString, path);
    QTemporaryDir dir;
    QFile taken(dir.filePath(QStringLiteral("foo.png")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Альбом")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("link.png"))));
    // "~" is read against the home folder, which the dialog is not in.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shown")));
    UserDefaults d(UserDefaults::storeDirectory() + QStringLiteral("/save-model.conf"));
    FileDialogPlaces places(d);
    SaveDialogModel model(places, nullptr);
    model.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("JPEG (*.jpg *.jpeg)")});
    model.setFolder(QUrl::fromLocalFile(typed.startsWith(u'~') ? dir.filePath(QStringLiteral("shown")) : dir.path()));
    QSignalSpy entered(&model, &SaveDialogModel::folderEntered);
    QSignalSpy asked(&model, &SaveDialogModel::replaceAsked);
    QSignalSpy chosen(&model, &SaveDialogModel::chosen);
    model.choose(typed);
    const QString expected = QDir::cleanPath(dir.filePath(path));
    if (outcome.isEmpty()) {
      QVERIFY(!model.busy());
      return;
    }
    QVERIFY(model.busy());
    QTRY_VERIFY(!model.busy());
    QCOMPARE(entered.size() + asked.size() + chosen.size(), 1);
    if (outcome == QLatin1String("folderEntered")) {
      QCOMPARE(entered.size(), 1);
      QCOMPARE(model.folderPath(), expected);
    } else if (outcome == QLatin1String("replaceAsked")) {
      QCOMPARE(asked.size(), 1);
      QCOMPARE(asked.first().first().toString(), expected);
      // Asking remembers nothing; agreeing writes there and remembers the folder.
      QCOMPARE(places.startFolder(), QUrl::fromLocalFile(QDir::homePath()));
      model.replace(expected);
      QCOMPARE(chosen.size(), 1);
    } else {
      QCOMPARE(chosen.size(), 1);
      QCOMPARE(chosen.first().first().toString(), expected);
    }
    if (!chosen.isEmpty()) QCOMPARE(places.startFolder(), QUrl::fromLocalFile(QFileInfo(expected).path()));
  }

  void saveDialogFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("extensions");
    QTest::newRow("one") << "PNG (*.png)" << QStringList{QStringLiteral("png")};
    QTest::newRow("several") << "Видео (*.mp4 *.mov)" << QStringList{QStringLiteral("mp4"), QStringLiteral("mov")};
    QTest::newRow("brackets in the name") << "Архив (tar) (*.tar.gz)" << QStringList{QStringLiteral("tar.gz")};
    QTest::newRow("any file") << "Все файлы (*)" << QStringList{};
    QTest::newRow("a bare pattern") << "*.txt" << QStringList{QStringLiteral("txt")};
  }
  void saveDialogFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, extensions);
    QCOMPARE(SaveDialogModel::extensionsOf(filter), extensions);
  }

  // Sizes in the save dialog's list, in the units a Russian reader knows.
  void saveDialogSizes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 Б";
    QTest::newRow("bytes") << qint64(1023) << "1023 Б";
    QTest::newRow("a page") << qint64(4096) << "4,00 КБ";
    QTest::newRow("megabytes") << qint64(1536 * 1024) << "1,50 МБ";
    QTest::newRow("gigabytes") << qint64(5) * 1024 * 1024 * 1024 << "5,00 ГБ";
  }
  void saveDialogSizes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SaveDialogModel::sizeText(bytes), text);
  }

  // A dialog opens in the home folder, then in the folder last chosen from
  // while it exists, also after a restart.
  void dialogsOpenWhereTheLastChoiceWas() {
    QTemporaryDir dir;
    const QString conf = UserDefaults::storeDirectory() + QStringLiteral("/places.conf");
    QFile::remove(conf);
    const QString home = QUrl::fromLocalFile(QDir::homePath()).toString();
    {
      UserDefaults d(conf);
      FileDialogPlaces places(d);
      QCOMPARE(places.startFolder().toString(), home);
      QSignalSpy changed(&places, &FileDialogPlaces::startFolderChanged);
      places.remember(QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.png"))));
      QCOMPARE(changed.size(), 1);
      QCOMPARE(places.startFolder(), QUrl::fromLocalFile(dir.path()));
      places.remember(QUrl::fromLocalFile(dir.filePath(QStringLiteral("b.txt"))));
      QCOMPARE(changed.size(), 1);  // the same folder again
      QDir(dir.path()).mkdir(QStringLiteral("sub"));
      places.remember(QUrl::fromLocalFile(dir.filePath(QStringLiteral("sub"))), true);
      QCOMPARE(places.startFolder(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("sub"))));
    }
    UserDefaults reread(conf);
    FileDialogPlaces again(reread);
    QCOMPARE(again.startFolder(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("sub"))));
    dir.remove();
    QCOMPARE(again.startFolder().toString(), home);
  }

  void nameFromALink_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "https://cdn.example.com/v/clip.mp4?sig=1" << "clip.mp4";
    QTest::newRow("escaped") << "https://example.com/%D0%B2%D0%B8%D0%B4%D0%B5%D0%BE%20.mp4" << "видео .mp4";
    QTest::newRow("escaped slash") << "https://example.com/a%2F..%2Fb.mp4" << "a/../b.mp4";
    QTest::newRow("no file") << "https://example.com/" << "video.mp4";
    QTest::newRow("hidden name") << "https://example.com/.bashrc" << "bashrc";
    QTest::newRow("dot-dot") << "https://example.com/v/%2E%2E" << "video.mp4";
    QTest::newRow("an escaped line break") << "https://example.com/v/-rf%0Aline.mp4" << "-rfline.mp4";
    QTest::newRow("an escaped override") << "https://example.com/v/clip%E2%80%AEvoa.mp4" << "clipvoa.mp4";
    QTest::newRow("long, extension kept") << "https://example.com/v/" + QString(1000, u'K') + ".mp4"
                                          << QString(251, u'K') + ".mp4";
    QTest::newRow("local") << "file:///tmp/Запись.mov" << "Запись.mov";
  }
  void nameFromALink() {
    QFETCH(QString, link);
    QFETCH(QString, name);
    const QString made = FileDialogPlaces::nameFromLink(QUrl(link), QStringLiteral("video.mp4"));
    if (name.contains(u'/')) {
      // A decoded "/" never reaches a name: it would point elsewhere.
      QVERIFY(!made.contains(u'/'));
      QVERIFY(!made.isEmpty());
    } else {
      QCOMPARE(made, name);
    }
  }

  // A video's save sheet offers its own type first, so the dialog keeps the
  // name's extension instead of adding ".mp4" to it.
  void videoTypesStartWithTheVideosOwn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::newRow("AVI") << "clip.avi" << "AVI (*.avi)";
    QTest::newRow("capitals") << "CLIP.MOV" << "QuickTime (*.mov)";
    QTest::newRow("a type without a label") << "clip.vob" << "VOB (*.vob)";
    QTest::newRow("no extension") << "clip" << "MPEG-4 (*.mp4)";
    QTest::newRow("no type after the dot") << "v1.2 final-cut" << "MPEG-4 (*.mp4)";
    QTest::newRow("a dot first") << ".mkv" << "MPEG-4 (*.mp4)";
  }
  void videoTypesStartWithTheVideosOwn() {
    QFETCH(QString, name);
    QFETCH(QString, first);
    const QStringList types = FileDialogPlaces::videoTypes(name);
    QCOMPARE(types.value(0), first);
    QCOMPARE(types.value(1), QStringLiteral("Видео (*.mp4 *.mov *.m4v *.webm)"));
  }

  // Qt's own dialog labels, sizes and dates come out in Russian.
  void qtTextsInRussian() {
    installQtTranslations(*QCoreApplication::instance());
    QCOMPARE(QCoreApplication::translate("FileDialog", "File name"), QStringLiteral("Имя файла"));
    QCOMPARE(QCoreApplication::translate("FileDialog", "Filter"), QStringLiteral("Тип файла"));
    QCOMPARE(QCoreApplication::translate("Other", "File name"), QStringLiteral("File name"));
    // Sizes and dates as Qt's own file dialog writes them.
    QVERIFY(QLocale().formattedDataSize(4096).startsWith(QStringLiteral("4,00")));
    QCOMPARE(QLocale().toString(QDate(2026, 12, 18), QStringLiteral("d MMM yyyy")), QStringLiteral("18 дек. 2026"));
    // Qt's stock buttons, where Qt's translations are installed.
    const QString save = QCoreApplication::translate("QPlatformTheme", "Save");
    if (save == QLatin1String("Save")) QSKIP("Qt's Russian translations are not installed");
    QCOMPARE(save, QStringLiteral("Сохранить"));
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

  // Under a file-size limit a write past it ends the process (SIGXFSZ)
  // unless the signal is caught: then the write fails with EFBIG, as one on
  // a full disk fails. A program started afterwards gets the signal's
  // default again, as it would from a shell (an ignored signal would stay
  // ignored through exec).
  void writesPastTheFileSizeLimitFail_data() {
    QTest::addColumn<bool>("caught");
    QTest::newRow("as the system has it: the process ends") << false;
    QTest::newRow("caught: the write fails") << true;
  }
  void writesPastTheFileSizeLimitFail() {
    QFETCH(bool, caught);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("big")));
    int status = 0;
    const pid_t child = ::fork();
    if (child == 0) {
      // Async-signal-safe calls only: a fork of a process with threads.
      if (caught) applifetime::failWritesPastFileSizeLimit();
      const rlimit limit{4096, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      static char bytes[8192];
      ssize_t written = 0;
      while (written >= 0) written = ::write(fd, bytes, sizeof bytes);
      ::_exit(errno == EFBIG ? 0 : 1);
    }
    QVERIFY(child > 0);
    QCOMPARE(::waitpid(child, &status, 0), child);
    if (!caught) {
      QVERIFY(WIFSIGNALED(status));
      QCOMPARE(WTERMSIG(status), SIGXFSZ);
      return;
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(QFileInfo(QFile::decodeName(path)).size(), 4096);
  }
  void programsStartedGetTheFileSizeSignalsDefault() {
    struct sigaction before {};
    ::sigaction(SIGXFSZ, nullptr, &before);
    applifetime::failWritesPastFileSizeLimit();
    QProcess status;
    status.start(QStringLiteral("cat"), {QStringLiteral("/proc/self/status")});
    QVERIFY(status.waitForFinished(30000));
    ::sigaction(SIGXFSZ, &before, nullptr);
    const quint64 bit = quint64(1) << (SIGXFSZ - 1);
    int masks = 0;
    for (const QByteArray& line : status.readAllStandardOutput().split('\n')) {
      if (!line.startsWith("SigIgn:") && !line.startsWith("SigCgt:")) continue;
      bool ok = false;
      const quint64 mask = line.mid(7).trimmed().toULongLong(&ok, 16);
      QVERIFY(ok);
      QVERIFY2(!(mask & bit), line.constData());
      ++masks;
    }
    QCOMPARE(masks, 2);
  }

  // The GL driver's shader cache is turned off only on a disk without room
  // (its index, mapped over a sparse file, would crash the app there), and
  // only where nobody said what it should do; the room asked about is that
  // of the folder the driver would use, or of the nearest one that exists.
  void shaderCacheOffOnlyWithoutRoom_data() {
    QTest::addColumn<QStringList>("variables");  // name=value
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<qint64>("freeFiles");
    QTest::addColumn<QString>("asked");  // below the test's folder; empty: nothing asked
    QTest::addColumn<bool>("off");
    const qint64 lots = qint64(10) << 30;
    const qint64 full = 4096;
    QTest::newRow("room: left on") << QStringList{} << lots << qint64(1000) << "home/.cache" << false;
    QTest::newRow("full disk: off") << QStringList{} << full << qint64(1000) << "home/.cache" << true;
    QTest::newRow("under the minimum: off")
        << QStringList{} << shaderdiskcache::minimumBytes - 1 << qint64(1000) << "home/.cache" << true;
    QTest::newRow("no file left: off") << QStringList{} << lots << qint64(0) << "home/.cache" << true;
    QTest::newRow("the user's cache folder") << QStringList{"XDG_CACHE_HOME=@/xdg"} << full << qint64(9) << "xdg" << true;
    QTest::newRow("the driver's own folder, made later")
        << QStringList{"XDG_CACHE_HOME=@/xdg", "MESA_SHADER_CACHE_DIR=@/xdg/not/yet"} << full << qint64(9) << "xdg" << true;
    QTest::newRow("the user's own choice") << QStringList{"MESA_SHADER_CACHE_DISABLE=false"} << full << qint64(9) << ""
                                            << false;
    QTest::newRow("the user's choice, by its older name") << QStringList{"MESA_GLSL_CACHE_DISABLE=1"} << full << qint64(9) << ""
                                                  << false;
  }
  void shaderCacheOffOnlyWithoutRoom() {
    QFETCH(QStringList, variables);
    QFETCH(qint64, freeBytes);
    QFETCH(qint64, freeFiles);
    QFETCH(QString, asked);
    QFETCH(bool, off);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("home/.cache"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("xdg"))));
    QHash<QString, QString> environment;
    for (const QString& variable : variables)
      environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1).replace(u'@', dir.path()));
    QStringList askedAbout;
    const bool result = shaderdiskcache::needsTurningOff(
        [&](const char* name) { return environment.value(QString::fromLatin1(name)); }, dir.filePath(QStringLiteral("home")),
        [&](const QString& path) {
          askedAbout << path;
          return std::optional<shaderdiskcache::Room>({freeBytes, freeFiles});
        });
    QCOMPARE(result, off);
    QCOMPARE(askedAbout, asked.isEmpty() ? QStringList{} : QStringList{dir.filePath(asked)});
  }
};

ZORVA_TEST_MAIN(PlatformTest)
#include "tst_platform.moc"
