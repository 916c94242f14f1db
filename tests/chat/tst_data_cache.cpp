// The per-organization data cache on a real SQLite database and settings file
// with a fake clock, and the storage summary's sizes and texts.
#include "ChatTestSupport.h"
#include "StandInServer.h"
#include "cache/DataCacheManager.h"
#include "media/MediaCaches.h"
#include "platform/KeyValueDatabase.h"
#include "platform/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QThread>

#include <atomic>

using namespace zorva;
using namespace zorva::test;

namespace {

Chat chat(qint64 id, const QString& name = QStringLiteral("c")) {
  Chat c;
  c.id = id;
  c.name = name;
  c.mode = QStringLiteral("m");
  c.createdAt = QStringLiteral("t");
  c.updatedAt = QStringLiteral("t");
  c.userId = QStringLiteral("u");
  return c;
}

ChatMessage message(qint64 id) {
  ChatMessage m;
  m.id = id;
  m.createdAt = QStringLiteral("t");
  m.chatId = 1;
  m.role = ChatMessage::Role::user;
  m.content = QList<MessageContent>{MessageContent::text(QStringLiteral("привет"))};
  return m;
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the second and third pages (the roots of the table and of its
// key index), leaving the first (the header and the schema) as it was: the
// file opens, and every row read or written meets the damage.
QByteArray damagePagesTwoAndThree(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return {};
  const QByteArray header = file.read(100);
  const int pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
  if (pageSize < 512 || file.size() < 4 * pageSize) return {};
  file.seek(pageSize);
  file.write(QByteArray(2 * pageSize, char(0xA5)));
  file.close();
  return readBytes(path);
}

}  // namespace

class DataCacheTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<KeyValueDatabase> database;
  FakeClock clock;
  QString path;
  QString databasePath;

  std::unique_ptr<DataCacheManager> makeCache() {
    return std::make_unique<DataCacheManager>(*defaults, clock, *database);
  }
  // As a new run of the app finds the files.
  void reopen() {
    defaults.reset();
    defaults = std::make_unique<UserDefaults>(path);
    database.reset();
    database = std::make_unique<KeyValueDatabase>(databasePath);
  }
  QStringList asideCopies() const {
    const QFileInfo info(databasePath);
    return QDir(info.absolutePath()).entryList({info.completeBaseName() + QStringLiteral(".unreadable-*")},
                                               QDir::AllEntries | QDir::Hidden);
  }
  void removeAsideCopies() {
    const QString folder = QFileInfo(databasePath).absolutePath();
    for (const QString& earlier : asideCopies())
      QFileInfo(folder + u'/' + earlier).isDir() ? (void)QDir(folder + u'/' + earlier).removeRecursively()
                                                 : (void)QFile::remove(folder + u'/' + earlier);
  }
  // The app's next run finds the cache working: a list stored now is read back.
  void verifyTheCacheWorksAcrossARestart() {
    {
      auto cache = makeCache();
      cache->cacheChats({chat(42)});
      QVERIFY(cache->flushWrites());
    }
    reopen();
    auto cache = makeCache();
    const auto stored = test::wait(cache->loadStoredLists(DataCacheManager::StoredKind::chats));
    QCOMPARE(stored.chats, std::optional(QList<Chat>{chat(42)}));
  }
  QList<qint64> cachedChatIds(DataCacheManager& cache) {
    QList<qint64> ids;
    for (const Chat& c : cache.getCachedChats().value_or(QList<Chat>())) ids << c.id;
    return ids;
  }
  void setOrganization(const QString& id) {
    if (id.isEmpty())
      defaults->remove(QStringLiteral("currentOrganizationId"));
    else
      defaults->set(QStringLiteral("currentOrganizationId"), id);
  }

 private Q_SLOTS:
  void init() {
    QDir().mkpath(UserDefaults::storeDirectory());
    path = UserDefaults::storeDirectory() + QStringLiteral("/cache-test.conf");
    defaults.reset();  // it writes out what it holds when it closes
    QFile::remove(path);
    defaults = std::make_unique<UserDefaults>(path);
    databasePath = QDir::temp().filePath(QStringLiteral("zorva-cache-test-%1.sqlite").arg(QCoreApplication::applicationPid()));
    database.reset();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(databasePath + suffix);
    database = std::make_unique<KeyValueDatabase>(databasePath);
    QVERIFY(database->isOpen());
  }

  void keysPerOrganization() {
    auto cache = makeCache();
    cache->cacheChats({chat(1, QStringLiteral("личный"))});
    QVERIFY(cache->flushWrites());  // lists are written behind too
    QCOMPARE(database->value(QStringLiteral("cached_chats_personal")), json::encodeBytes(QList<Chat>{chat(1, QStringLiteral("личный"))}));
    setOrganization(QStringLiteral("org-1"));
    QVERIFY(!cache->getCachedChats());  // the personal list is not visible here
    cache->cacheChats({chat(2, QStringLiteral("рабочий"))});
    QVERIFY(cache->flushWrites());
    QVERIFY(database->value(QStringLiteral("cached_chats_org-1")));
    cache->cacheMessages({message(5)}, 77);
    QVERIFY(cache->flushWrites());  // messages are written behind
    QVERIFY(database->value(QStringLiteral("cached_messages_org-1_77")));
    cache->cacheProjectChats({chat(3)}, 9);
    QVERIFY(cache->flushWrites());
    QVERIFY(database->value(QStringLiteral("cached_project_chats_org-1_9")));
    // Nothing of the cache lands in the settings file.
    for (const QString& key : defaults->keys()) QVERIFY2(!key.startsWith(QLatin1String("cached_")), qPrintable(key));
    setOrganization(QString());
    // Not even the memory copy of a project's chats crosses to another account.
    QVERIFY(!cache->getCachedProjectChats(9));
    QCOMPARE(cache->getCachedChats()->first().name, QStringLiteral("личный"));
  }

  // An id the API client would not send names no organization: its requests
  // go to the personal account, so the personal lists are the ones shown.
  void idsTheClientWouldDropReadAsPersonal_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("slash") << QStringLiteral("personal/../x");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("query") << QStringLiteral("a&b=c");
    QTest::newRow("percent") << QStringLiteral("%2F");
    QTest::newRow("empty") << QString(QLatin1String(""));
  }
  void idsTheClientWouldDropReadAsPersonal() {
    QFETCH(QString, stored);
    auto cache = makeCache();
    cache->cacheChats({chat(1, QStringLiteral("личный"))});
    defaults->set(QStringLiteral("currentOrganizationId"), stored);
    QCOMPARE(cachedChatIds(*cache), QList<qint64>{1});
    cache->cacheChats({chat(2)});
    QVERIFY(cache->flushWrites());
    QCOMPARE(database->keys(QStringLiteral("cached_")), QStringList{QStringLiteral("cached_chats_personal")});
  }

  void staleness() {
    auto cache = makeCache();
    QVERIFY(cache->isChatsCacheStale());
    cache->cacheChats({chat(1)});
    QVERIFY(!cache->isChatsCacheStale());
    clock.advance(300);
    QVERIFY(!cache->isChatsCacheStale());  // 300 s is still fresh
    clock.advance(1);
    QVERIFY(cache->isChatsCacheStale());
    cache->cacheMessages({message(1)}, 4);
    cache->cacheProjects({});
    cache->cacheProjectChats({}, 8);
    clock.advance(300);
    QVERIFY(!cache->isMessagesCacheStale(4));
    QVERIFY(!cache->isProjectsCacheStale());
    QVERIFY(!cache->isProjectChatsCacheStale(8));
    QVERIFY(cache->isMessagesCacheStale(5));
    clock.advance(1);
    QVERIFY(cache->isMessagesCacheStale(4));
    QVERIFY(cache->isProjectsCacheStale());
  }

  void restartReadsPersistedLists() {
    {
      auto cache = makeCache();
      Project p;
      p.id = 3;
      p.name = QStringLiteral("Проект");
      p.createdAt = QStringLiteral("t");
      cache->cacheProjects({p});
      cache->cacheChats({chat(1), chat(2)});
      cache->cacheProjectChats({chat(4)}, 3);
      cache->cacheMessages({message(1), message(2)}, 1);
    }
    reopen();
    test::LogCapture log;
    auto cache = makeCache();
    // Read off the caller's thread, when asked for, and kept in memory.
    QVERIFY(!cache->memoryCachedChats());
    const auto storedChats = test::wait(cache->loadStoredLists(DataCacheManager::StoredKind::chats));
    const auto storedProjects = test::wait(cache->loadStoredLists(DataCacheManager::StoredKind::projects));
    QVERIFY(log.lines().contains(QStringLiteral("📦 [DataCacheManager] Loaded 1 persisted projects")));
    QVERIFY(log.lines().contains(QStringLiteral("📦 [DataCacheManager] Loaded 2 persisted chats")));
    QCOMPARE(storedChats.chats->size(), 2);
    QVERIFY(!storedChats.projects);  // each kind reads only its own lists
    QCOMPARE(storedProjects.projects->size(), 1);
    QVERIFY(!storedProjects.chats);
    QCOMPARE(storedProjects.projectChats.value(3), QList<Chat>{chat(4)});
    QCOMPARE(cache->memoryCachedChats()->size(), 2);
    QCOMPARE(cache->getCachedChats()->size(), 2);
    QCOMPARE(cache->getCachedMessages(1)->size(), 2);
    QCOMPARE(cache->getCachedMessages(1)->at(0), message(1));
    QVERIFY(cache->isChatsCacheStale());  // restored lists carry no fetch time
  }

  // A view model still waiting for the stored lists when the cache goes
  // (a test's fixture, the end of the process): the reading ends unseen.
  void storedListsOutliveTheCache() {
    auto cache = makeCache();
    cache->cacheChats({chat(1)});
    QVERIFY(cache->flushWrites());
    // A long transcript to write first, so the reading ends only while the
    // cache is being destroyed.
    QList<ChatMessage> transcript;
    for (int i = 0; i < 20000; ++i) transcript << message(i + 1);
    cache->cacheMessages(transcript, 5);
    bool ended = false;
    std::optional<QList<Chat>> chats;
    [](DataCacheManager* c, bool* ended, std::optional<QList<Chat>>* chats) -> QCoro::Task<void> {
      const DataCacheManager::StoredLists stored = co_await c->loadStoredLists(DataCacheManager::StoredKind::chats);
      *chats = stored.chats;
      *ended = true;
    }(cache.get(), &ended, &chats);
    cache.reset();
    QVERIFY(test::spinUntil([&] { return ended; }));
    QVERIFY(!chats);
  }

  void editing() {
    auto cache = makeCache();
    test::LogCapture log;
    cache->removeChat(5);
    QVERIFY(cache->flushWrites());  // said once written
    QVERIFY(log.lines().contains(QStringLiteral("📦 [DataCacheManager] Cached 0 chats")));
    QCOMPARE(cache->getCachedChats()->size(), 0);
    cache->cacheProjectChats({chat(1), chat(2), chat(3)}, 7);
    cache->addProjectChat(chat(3, QStringLiteral("новый")), 7);
    const auto list = *cache->getCachedProjectChats(7);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].id, 3);
    QCOMPARE(list[0].name, QStringLiteral("новый"));
    cache->removeProjectChat(1, 7);
    QCOMPARE(cache->getCachedProjectChats(7)->size(), 2);
    cache->addChat(chat(9));
    QCOMPARE(cache->getCachedChats()->first().id, 9);
  }

  void mediaLists() {
    auto cache = makeCache();
    QVERIFY(!cache->getCachedMediaImages());
    cache->cacheMediaImages({QStringLiteral("https://i/1.png")});
    cache->cacheMediaVideos({QStringLiteral("https://v/1.mp4"), QStringLiteral("https://v/2.mp4")});
    MusicTrack t{QStringLiteral("m1"), QStringLiteral("https://a/1.mp3"), QStringLiteral("Песня"), std::nullopt, 185.5, std::nullopt};
    cache->cacheMusicTracks({t});
    QCOMPARE(*cache->getCachedMediaImages(), QStringList{QStringLiteral("https://i/1.png")});
    QCOMPARE(cache->getCachedMediaVideos()->size(), 2);
    QCOMPARE(cache->getCachedMusicTracks()->first(), t);
    QCOMPARE(t.formattedDuration(), QStringLiteral("3:05"));
  }

  // A chat's transcript is read, decoded, encoded and written on the cache's
  // own thread, and written only when it differs from what is stored.
  void messagesOffTheCallersThread() {
    QList<ChatMessage> stored{message(1), message(2)};
    // Stored the way an earlier run wrote it (spaced out): the same list.
    const QByteArray spaced = QJsonDocument::fromJson(json::encodeBytes(stored)).toJson(QJsonDocument::Indented);
    database->set(QStringLiteral("cached_messages_personal_5"), spaced);
    auto cache = makeCache();

    QVERIFY(!cache->memoryCachedMessages(5));
    std::optional<QList<ChatMessage>> read = test::wait(cache->loadCachedMessages(5));
    QCOMPARE(read, std::optional(stored));
    QVERIFY(!test::wait(cache->loadCachedMessages(6)));

    // The fetch brought the same list: nothing is written.
    cache->cacheMessages(stored, 5);
    QVERIFY(cache->flushWrites());
    QCOMPARE(*database->value(QStringLiteral("cached_messages_personal_5")), spaced);
    // Kept in memory, it is there at once, without waiting.
    auto inMemory = cache->loadCachedMessages(5);
    QVERIFY(inMemory.isReady());
    QCOMPARE(cache->memoryCachedMessages(5), std::optional(stored));

    // A changed list is written.
    stored.append(message(3));
    cache->cacheMessages(stored, 5);
    QVERIFY(cache->flushWrites());
    QCOMPARE(*database->value(QStringLiteral("cached_messages_personal_5")), json::encodeBytes(stored));

    // Clearing drops a write still on its way.
    cache->cacheMessages({message(9)}, 8);
    cache->clearAll();
    QVERIFY(cache->flushWrites());
    QVERIFY(!database->value(QStringLiteral("cached_messages_personal_8")));
    QVERIFY(!test::wait(cache->loadCachedMessages(8)));
  }

  void undecodableEntryReadsAbsentButCounts() {
    auto cache = makeCache();
    cache->claimForAccount(QStringLiteral("user-1"));  // a row of its own, not a cached list
    const QByteArray broken = R"([{"id":1,"createdAt":"t","chatId":1,"role":"user"}])";  // no usageTokens
    database->set(QStringLiteral("cached_messages_personal_1"), broken);
    database->set(QStringLiteral("cachedX"), QByteArray(1000, 'x'));  // "_" is no wildcard
    defaults->set(QStringLiteral("unrelated"), QByteArray(1000, 'x'));
    QVERIFY(!cache->getCachedMessages(1));
    QCOMPARE(*database->value(QStringLiteral("cached_messages_personal_1")), broken);  // left in place
    QCOMPARE(cache->diskCacheSize(), broken.size());
  }

  // A list is encoded and written on the cache's own thread, and only when
  // its bytes changed since its last write; it reads back at once meanwhile.
  void listsWrittenBehindOnlyWhenChanged() {
    auto cache = makeCache();
    const QList<Chat> chats{chat(1), chat(2)};
    cache->cacheChats(chats);
    QCOMPARE(cachedChatIds(*cache), (QList<qint64>{1, 2}));
    QVERIFY(cache->flushWrites());
    const QString key = QStringLiteral("cached_chats_personal");
    QCOMPARE(database->value(key), json::encodeBytes(chats));
    database->set(key, "marker");  // shows whether the row is written again
    cache->cacheChats(chats);
    QVERIFY(cache->flushWrites());
    QCOMPARE(database->value(key), QByteArray("marker"));
    cache->cacheChats({chat(3)});
    QCOMPARE(cachedChatIds(*cache), QList<qint64>{3});
    QVERIFY(cache->flushWrites());
    QCOMPARE(database->value(key), json::encodeBytes(QList<Chat>{chat(3)}));
  }

  // A clearing (a sign-out, another account) that comes while a list is
  // being encoded and written behind: from the moment it returns, no reader
  // of the database (the window's own reads, the storage summary's) finds
  // anything of that list, at any moment while the writes still run. A
  // reader of its own watches each round; the clearing's moment is moved
  // across the write by doing more work on this thread each round.
  void clearingDuringAWriteLeavesNothing() {
    auto cache = makeCache();
    QList<Chat> chats;
    for (int i = 0; i < 3000; ++i) chats << chat(i, QStringLiteral("беседа %1").arg(i));
    // Odd: a round's lists are being handed over; even: that round is cleared.
    std::atomic<int> phase{0};
    std::atomic<bool> done{false};
    std::atomic<int> seenAfterClearing{-1};
    std::atomic<int> reads{0};
    std::unique_ptr<QThread> reader(QThread::create([&] {
      KeyValueDatabase watcher(databasePath);
      while (!done.load()) {
        const int before = phase.load();
        const bool found = !watcher.keys(QStringLiteral("cached_")).isEmpty();
        if (before % 2 == 0 && before > 0 && found && phase.load() == before) seenAfterClearing = before / 2;
        ++reads;
      }
    }));
    reader->start();
    QVERIFY(test::spinUntil([&] { return reads.load() > 0; }));
    for (int round = 1; round <= 40 && seenAfterClearing.load() < 0; ++round) {
      phase = 2 * round - 1;
      cache->cacheChats(chats);
      cache->cacheMessages({message(round)}, 1);
      // Work, not a wait: an ever later moment within the write.
      [[maybe_unused]] const QByteArray delay = json::encodeBytes(chats.mid(0, round * 75));
      cache->clearAll();
      phase = 2 * round;
      QVERIFY(!cache->getCachedChats());
      QVERIFY(!cache->getCachedMessages(1));
      const int readsBefore = reads.load();
      QVERIFY(cache->flushWrites(30000));
      // The reader has looked again once everything handed over has run.
      QVERIFY(test::spinUntil([&] { return reads.load() > readsBefore + 1; }));
      QVERIFY(database->keys(QStringLiteral("cached_")).isEmpty());
    }
    done = true;
    reader->wait();
    QCOMPARE(seenAfterClearing.load(), -1);
    // The control: a list handed over with no clearing after it is written,
    // and the reader sees it.
    cache->cacheChats(chats);
    QVERIFY(cache->flushWrites(30000));
    QCOMPARE(database->keys(QStringLiteral("cached_")), QStringList{QStringLiteral("cached_chats_personal")});
    KeyValueDatabase watcher(databasePath);
    QVERIFY(!watcher.keys(QStringLiteral("cached_")).isEmpty());
  }

  void clearAllKeepsOtherSettings() {
    auto cache = makeCache();
    setOrganization(QStringLiteral("org-2"));
    cache->cacheChats({chat(1)});
    cache->cacheMessages({message(1)}, 1);
    setOrganization(QString());
    cache->cacheChats({chat(2)});
    setOrganization(QStringLiteral("org-2"));
    defaults->set(QStringLiteral("lastSelectedModel"), QStringLiteral("gpt-4o"));
    cache->clearAll();
    QVERIFY(cache->flushWrites());  // messages are cleared behind, after any write handed over before
    QVERIFY(database->keys(QStringLiteral("cached_")).isEmpty());
    QCOMPARE(defaults->string(QStringLiteral("currentOrganizationId")), QStringLiteral("org-2"));
    QCOMPARE(defaults->string(QStringLiteral("lastSelectedModel")), QStringLiteral("gpt-4o"));
    QVERIFY(!cache->getCachedChats());
    QVERIFY(cache->isChatsCacheStale());
    QCOMPARE(cache->diskCacheSize(), 0);
  }

  // A settings file of an earlier version holding the cache: the entries move
  // into the database with their keys and bytes, the settings stay.
  void entriesMoveOutOfTheSettingsFile() {
    const QByteArray chats = json::encodeBytes(QList<Chat>{chat(4, QStringLiteral("старый"))});
    const QByteArray messages = json::encodeBytes(QList<ChatMessage>{message(8)});
    const QByteArray big(2'000'000, 'z');  // undecodable bytes move as they are
    defaults->set(QStringLiteral("cached_chats_personal"), chats);
    defaults->set(QStringLiteral("cached_messages_org-1_5"), messages);
    defaults->set(QStringLiteral("cached_media_images_personal"), big);
    defaults->set(QStringLiteral("lastSelectedModel"), QStringLiteral("gpt-4o"));
    reopen();
    test::LogCapture log;
    auto cache = makeCache();
    QVERIFY(log.contains(QStringLiteral("📦 [DataCacheManager] Moved 3 cached lists out of the settings file")));
    QCOMPARE(database->value(QStringLiteral("cached_chats_personal")), chats);
    QCOMPARE(database->value(QStringLiteral("cached_messages_org-1_5")), messages);
    QCOMPARE(database->value(QStringLiteral("cached_media_images_personal")), big);
    QCOMPARE(cachedChatIds(*cache), QList<qint64>{4});
    reopen();
    QCOMPARE(defaults->keys(), QStringList{QStringLiteral("lastSelectedModel")});
    QVERIFY(QFileInfo(path).size() < 1000);
    makeCache();  // nothing left to move
    QCOMPARE(database->value(QStringLiteral("cached_chats_personal")), chats);
  }

  // Whose lists these are: another account's never reach the next one.
  void listsBelongToOneAccount_data() {
    QTest::addColumn<QString>("owner");      // empty: none recorded (an earlier version)
    QTest::addColumn<bool>("signedOut");     // the owner signed out in between
    QTest::addColumn<QString>("claimant");
    QTest::addColumn<bool>("kept");
    QTest::newRow("same account") << "u1" << false << "u1" << true;
    QTest::newRow("another account") << "u1" << false << "u2" << false;
    QTest::newRow("same account after sign-out") << "u1" << true << "u1" << false;
    QTest::newRow("no owner recorded") << "" << false << "u1" << false;
  }
  void listsBelongToOneAccount() {
    QFETCH(QString, owner);
    QFETCH(bool, signedOut);
    QFETCH(QString, claimant);
    QFETCH(bool, kept);
    auto cache = makeCache();
    if (!owner.isEmpty()) cache->claimForAccount(owner);
    cache->cacheChats({chat(1)});
    cache->cacheMessages({message(1)}, 1);
    setOrganization(QStringLiteral("org-1"));
    cache->cacheProjects({});
    setOrganization(QString());
    if (signedOut) cache->clearForSignOut();
    reopen();
    cache = makeCache();
    cache->claimForAccount(claimant);
    QCOMPARE(cachedChatIds(*cache), kept ? QList<qint64>{1} : QList<qint64>{});
    QCOMPARE(cache->getCachedMessages(1).has_value(), kept);
    QCOMPARE(database->keys(QStringLiteral("cached_")).size(), kept ? 3 : 0);
    // The claim is remembered: the same account later keeps its new lists.
    cache->cacheChats({chat(2)});
    cache->claimForAccount(claimant);
    QCOMPARE(cachedChatIds(*cache), QList<qint64>{2});
  }

  // A database that cannot be read, or writes that cannot be made: each
  // case ends with a cache that stores and reads back, and a line saying why.
  void aBrokenDatabaseEndsWithAWorkingCache_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("logged");
    QTest::newRow("random bytes") << "random" << "could not be read (file is not a database)";
    QTest::newRow("truncated") << "truncated" << "could not be read (database disk image is malformed)";
    QTest::newRow("a folder in its place") << "folder" << "could not be read (not a file)";
    QTest::newRow("full file system") << "full" << "Cannot write to";
  }
  void aBrokenDatabaseEndsWithAWorkingCache() {
    QFETCH(QString, damage);
    QFETCH(QString, logged);
    const QString name = QFileInfo(databasePath).fileName();
    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString asideGlob = QFileInfo(databasePath).completeBaseName() + QStringLiteral(".unreadable-*");
    for (const QString& earlier : QDir(folder).entryList({asideGlob}, QDir::AllEntries | QDir::Hidden))
      QFileInfo(folder + u'/' + earlier).isDir() ? (void)QDir(folder + u'/' + earlier).removeRecursively()
                                                 : (void)QFile::remove(folder + u'/' + earlier);
    // Rows enough for many pages, so a cut file lacks pages its header counts.
    QList<Chat> before;
    for (int i = 0; i < 200; ++i) before << chat(i + 1, QString(400, QLatin1Char('a' + i % 26)));
    {
      auto cache = makeCache();
      cache->cacheChats(before);
      QVERIFY(cache->flushWrites());
    }
    test::LogCapture log;
    if (damage != QLatin1String("full")) {
      database.reset();
      for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(databasePath + suffix);
      QByteArray bytes;
      if (damage == QLatin1String("random")) {
        bytes.resize(64 * 1024);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile file(databasePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
      } else if (damage == QLatin1String("truncated")) {
        QFile file(databasePath);
        QVERIFY(file.size() > 64 * 1024);  // every row reached the file itself
        QVERIFY(file.resize(file.size() / 2));
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
      } else {
        QVERIFY(QFile::remove(databasePath));
        QVERIFY(QDir().mkpath(databasePath + QStringLiteral("/inside")));
      }
      database = std::make_unique<KeyValueDatabase>(databasePath);
      QVERIFY(database->isOpen());
      QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
      QVERIFY(log.contains(QStringLiteral("🧹 [KeyValueDatabase] ") + name));
      // Kept aside, once, beside the new database; an empty cache now.
      const QStringList aside = QDir(folder).entryList({asideGlob}, QDir::AllEntries);
      QCOMPARE(aside.size(), 1);
      if (!bytes.isEmpty()) QCOMPARE(readBytes(folder + u'/' + aside.first()), bytes);
      // The owner's alone, a folder as a file.
      QCOMPARE(QFileInfo(folder + u'/' + aside.first()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup),
               QFileDevice::Permissions{});
      QVERIFY(database->keys(QStringLiteral("cached_")).isEmpty());
    } else {
      auto cache = makeCache();
      QList<Chat> bigger = before;
      for (int i = 0; i < 2000; ++i) bigger << chat(1000 + i, QString(400, QLatin1Char('z')));
      {
        // No file may grow past its size now, as on a full disk.
        test::FileSizeLimit full(QFileInfo(databasePath).size());
        cache->cacheChats(bigger);
        cache->cacheMessages({message(1)}, 5);
        cache->cacheChats(bigger.mid(1));
        QVERIFY(cache->flushWrites());
        // Said as it happened, once for the condition, not per list: refused, not cached.
        QCOMPARE(log.lines().filter(QStringLiteral(" not written")),
                 log.lines().filter(QStringLiteral("❌ [DataCacheManager] 2200 chats not written")));
        QCOMPARE(log.lines().filter(QStringLiteral(" not written")).size(), 1);
        QVERIFY(!log.contains(QStringLiteral("📦 [DataCacheManager] Cached 2199 chats")));
        QVERIFY(!log.contains(QStringLiteral("📦 [DataCacheManager] Cached 1 messages")));
        // The earlier list is all a fresh reader finds meanwhile.
        {
          KeyValueDatabase reader(databasePath);
          QCOMPARE(reader.value(QStringLiteral("cached_chats_personal")), json::encodeBytes(before));
        }
        full.lift();
      }
      QCOMPARE(log.lines().filter(logged).size(), 1);  // once, not per write
      // Space is back: the kept entries go in with the next write, or when
      // the writes are flushed (as the app quits), whichever comes first.
      QVERIFY(cache->flushWrites());
      QVERIFY(log.contains(QStringLiteral("💾 [KeyValueDatabase] ") + name + QStringLiteral(" takes writes again")));
      // The backlog went through the log, which is emptied behind it.
      QCOMPARE(QFileInfo(databasePath + QStringLiteral("-wal")).size(), 0);
      // The refused list is written again when it comes again.
      cache->cacheChats(bigger.mid(1));
      QVERIFY(cache->flushWrites());
      QVERIFY(log.contains(QStringLiteral("📦 [DataCacheManager] Cached 2199 chats")));
      // A new full disk, after writes went in: said again, once.
      {
        test::FileSizeLimit full(QFileInfo(databasePath).size());
        cache->cacheMessages(QList<ChatMessage>(400, message(2)), 6);
        cache->cacheMessages(QList<ChatMessage>(400, message(3)), 7);
        QVERIFY(cache->flushWrites());
        full.lift();
      }
      QCOMPARE(log.lines().filter(QStringLiteral(" not written")).size(), 2);
      QVERIFY(log.contains(QStringLiteral("❌ [DataCacheManager] 400 messages for chat 6 not written")));
      QVERIFY(cache->flushWrites());
      KeyValueDatabase reader(databasePath);
      QCOMPARE(reader.value(QStringLiteral("cached_chats_personal")), json::encodeBytes(bigger.mid(1)));
      QCOMPARE(reader.value(QStringLiteral("cached_messages_personal_5")), json::encodeBytes(QList<ChatMessage>{message(1)}));
    }
    // A working cache: stored, and read back by the next run.
    {
      auto cache = makeCache();
      cache->cacheChats({chat(42)});
      QVERIFY(cache->flushWrites());
    }
    reopen();
    auto cache = makeCache();
    const auto stored = test::wait(cache->loadStoredLists(DataCacheManager::StoredKind::chats));
    QCOMPARE(stored.chats, std::optional(QList<Chat>{chat(42)}));
  }

  // A file damaged past its first page opens, but fails every read and
  // write of its rows: found by the check as it opens, or by the first read
  // or write that meets it, it is set aside and an empty one started, also
  // with another connection open on it (that one lets go of it first).
  void damagePastTheFirstPageIsSetAside_data() {
    QTest::addColumn<QString>("foundBy");
    QTest::newRow("the check as it opens") << "open";
    QTest::newRow("a read") << "read";
    QTest::newRow("a write, another connection open") << "write";
  }
  void damagePastTheFirstPageIsSetAside() {
    QFETCH(QString, foundBy);
    removeAsideCopies();
    for (int i = 0; i < 300; ++i) database->set(QStringLiteral("cached_row_%1").arg(i), QByteArray(400, char('a' + i % 26)));
    database.reset();  // every row in the file itself, no log beside it
    QVERIFY(!QFileInfo::exists(databasePath + QStringLiteral("-wal")));
    const QByteArray damaged = damagePagesTwoAndThree(databasePath);
    QVERIFY(!damaged.isEmpty());
    const QString name = QFileInfo(databasePath).fileName();
    test::LogCapture log;
    std::unique_ptr<KeyValueDatabase> other;
    if (foundBy == QLatin1String("open")) {
      database = std::make_unique<KeyValueDatabase>(databasePath);
    } else {
      // Connections that read the header only, as the window's does.
      database = std::make_unique<KeyValueDatabase>(databasePath, KeyValueDatabase::Check::headerOnly);
      if (foundBy == QLatin1String("write"))
        other = std::make_unique<KeyValueDatabase>(databasePath, KeyValueDatabase::Check::headerOnly);
      QVERIFY(database->isOpen());
      QVERIFY(asideCopies().isEmpty());
      if (foundBy == QLatin1String("read")) QVERIFY(!database->value(QStringLiteral("cached_row_1")));
      else database->set(QStringLiteral("cached_new"), "kept");
    }
    QTRY_VERIFY2(log.contains(QStringLiteral("🧹 [KeyValueDatabase] %1 could not be read (").arg(name)),
                 qPrintable(log.lines().join(u'\n')));
    const QStringList aside = asideCopies();
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readBytes(QFileInfo(databasePath).absolutePath() + u'/' + aside.first()), damaged);
    QTRY_COMPARE(database->pendingWrites(), 0);
    QVERIFY(database->isOpen());
    const QStringList expected = foundBy == QLatin1String("write") ? QStringList{QStringLiteral("cached_new")} : QStringList{};
    QCOMPARE(database->keys(QStringLiteral("cached_")), expected);
    if (other) {
      QTRY_VERIFY(other->isOpen());
      QCOMPARE(other->keys(QStringLiteral("cached_")), expected);
      other.reset();
    }
    verifyTheCacheWorksAcrossARestart();
    QVERIFY(!log.contains(QStringLiteral("never written")));
  }

  // A disk full as the app starts: the database cannot even be opened. The
  // writes are kept (and said to be), the open is tried again with the
  // writes once its time has come, and every kept write lands then.
  void aDatabaseThatCannotOpenIsOpenedAgain() {
    database.reset();
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(databasePath + suffix);
    const QString name = QFileInfo(databasePath).fileName();
    test::LogCapture log;
    std::unique_ptr<DataCacheManager> cache;
    {
      test::FileSizeLimit full(0);
      database = std::make_unique<KeyValueDatabase>(databasePath, KeyValueDatabase::Check::pages, &clock);
      QVERIFY(!database->isOpen());
      QVERIFY(!database->set(QStringLiteral("cached_a"), "1"));
      cache = makeCache();
      for (int chatId = 1; chatId <= 400; ++chatId) cache->cacheMessages({message(chatId)}, chatId);
      QVERIFY(cache->flushWrites());
      full.lift();
    }
    QVERIFY(log.contains(QStringLiteral("❌ [KeyValueDatabase] Cannot open the database: ")));
    QVERIFY(log.contains(QStringLiteral("❌ [KeyValueDatabase] Cannot write to %1 (it could not be opened): the latest entries are kept").arg(name)));
    // 400 lists refused, said once.
    QCOMPARE(log.lines().filter(QStringLiteral(" not written")).size(), 1);
    QVERIFY(log.contains(QStringLiteral("❌ [DataCacheManager] 1 messages for chat 1 not written")));
    QCOMPARE(database->value(QStringLiteral("cached_a")), QByteArray("1"));  // read back meanwhile
    // Room is back, but the open waits for its time: the next write is kept
    // too; once the time has come, the next write opens the database.
    QVERIFY(!database->set(QStringLiteral("cached_b"), "2"));
    QVERIFY(!database->isOpen());
    clock.advance(KeyValueDatabase::openRetrySeconds);
    QVERIFY(database->set(QStringLiteral("cached_c"), "3"));
    QVERIFY(log.contains(QStringLiteral("💾 [KeyValueDatabase] %1 takes writes again: 2 kept entries written").arg(name)));
    // The cache's own thread, as the writes are flushed (as the app quits).
    QVERIFY(cache->flushWrites());
    QVERIFY(log.contains(QStringLiteral("💾 [KeyValueDatabase] %1 takes writes again: 400 kept entries written").arg(name)));
    cache.reset();
    KeyValueDatabase reader(databasePath);
    QCOMPARE(reader.keys(QStringLiteral("cached_messages_")).size(), 400);
    QCOMPARE(reader.keys(QStringLiteral("cached_")).size(), 403);
    QVERIFY(!log.contains(QStringLiteral("never written")));
  }

  // One large write leaves the log at its size only until the next write:
  // it is then cut back to its limit.
  void theWriteAheadLogStaysBounded() {
    const QString wal = databasePath + QStringLiteral("-wal");
    QVERIFY(database->set(QStringLiteral("cached_big"), QByteArray(12 * 1024 * 1024, 'b')));
    QVERIFY(QFileInfo(wal).size() > 12 * 1024 * 1024);
    QVERIFY(database->set(QStringLiteral("cached_small"), "s"));
    QVERIFY(QFileInfo(wal).size() <= KeyValueDatabase::walSizeLimit);
    QCOMPARE(database->value(QStringLiteral("cached_big"))->size(), 12 * 1024 * 1024);
  }

  void formattedSizes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 байт");
    QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 КБ");
    QTest::newRow("1 MiB") << qint64(1'048'576) << QStringLiteral("1.0 МБ");
    QTest::newRow("5 GiB") << qint64(5'368'709'120) << QStringLiteral("5.0 ГБ");
    QTest::newRow("5 TiB") << qint64(5'497'558'138'880) << QStringLiteral("5120.0 ГБ");
  }
  void formattedSizes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(CacheManager::formattedSize(bytes), text);
  }

  void storageSummary() {
    auto cache = makeCache();
    cache->cacheChats({chat(1)});
    QVERIFY(cache->flushWrites());
    QFile image(ImageCache::shared().folder().path() + QStringLiteral("/a.jpg"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(700, 'i'));
    image.close();
    QFile media(MediaFileCache::shared().folder().path() + QStringLiteral("/b.mp3"));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.write(QByteArray(300, 'm'));
    media.close();
    CacheManager summary(*cache);
    // Measured off the window's thread.
    test::wait(summary.measureSizes());
    QCOMPARE(summary.imageCacheSize(), 700);
    QCOMPARE(summary.mediaCacheSize(), 300);
    QCOMPARE(summary.dataCacheSize(), cache->diskCacheSize());
    QVERIFY(summary.dataCacheSize() > 0);
    QCOMPARE(summary.totalSize(), 1000 + summary.dataCacheSize());
    test::wait(summary.clearAndMeasure());
    QCOMPARE(summary.totalSize(), 0);
    QVERIFY(QDir(ImageCache::shared().folder().path()).exists());
    QCOMPARE(ImageCache::shared().diskCacheSize(), 0);
    QVERIFY(!cache->getCachedChats());
  }

  void imagePrefetch() {
    standin::StandInServer server;
    QVERIFY(server.listen());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));
    server.page("GET", QStringLiteral("/img/a.png"), [&](const standin::RecordedRequest&) {
      standin::Reply r = standin::Reply::text(png, 200, "image/png");
      r.delayMs = 30;
      return r;
    });
    const QString url = server.origin().toString() + QStringLiteral("/img/a.png");
    ChatMessage m = message(1);
    m.content = QList<MessageContent>{MessageContent::image(url), MessageContent::text(QStringLiteral("x")),
                                      MessageContent::image(url), MessageContent::image(QStringLiteral("file:///etc/passwd"))};
    test::LogCapture log;
    ImageCache::shared().prefetchImages(imageLinks({m}));
    QVERIFY(log.lines().contains(QStringLiteral("📦 [ImageCache] Prefetching 3 images")));
    const QString path = ImageCache::shared().diskPath(QUrl(url));
    QVERIFY(spinUntil([&] { return QFile::exists(path); }));
    QCOMPARE(QImage(path).size(), QSize(4, 4));
    QCOMPARE(server.requests().size(), 1);  // the duplicate shares the one fetch
    QCOMPARE(ImageCache::diskKey(QUrl(url)).size(), 64);
    log.clear();
    ImageCache::shared().prefetchImages(imageLinks({message(2)}));
    QVERIFY(log.lines().isEmpty());  // no images, no line
  }
};

ZORVA_TEST_MAIN(DataCacheTest)
#include "tst_data_cache.moc"
