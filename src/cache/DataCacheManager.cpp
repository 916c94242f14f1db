#include "cache/DataCacheManager.h"

#include "api/APIClient.h"
#include "cache/CachedList.h"
#include "chat/FilePreviewCache.h"
#include "media/MediaCaches.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/KeyValueDatabase.h"
#include "platform/Log.h"
#include "platform/SerialWorker.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>

#include <atomic>
#include <mutex>

namespace zorva {

DataCacheManager& DataCacheManager::shared() {
  // Never destroyed: its messages' thread cannot be stopped once the
  // application object is gone; its writes are flushed when the app quits.
  static DataCacheManager* manager = new DataCacheManager(UserDefaults::standard(), Clock::system());
  return *manager;
}

namespace {
// Outside the "cached_" prefix, so sizes and clearing never count it.
const QString kOwnerKey = QStringLiteral("owner");
}  // namespace

DataCacheManager::DataCacheManager(UserDefaults& defaults, Clock& clock)
    : DataCacheManager(defaults, clock, KeyValueDatabase::standardCache()) {}

// What the messages' thread keeps: its own connection to the database file
// (a connection serves the thread that made it) and, per chat, the list it
// last read or wrote, so a fetch that brought nothing new writes nothing.
struct DataCacheManager::MessageStore {
  QString path;
  Clock* clock = nullptr;
  std::unique_ptr<KeyValueDatabase> database;  // made and ended on the messages' thread
  QHash<QString, QList<ChatMessage>> lastKnown;
  // Per list key, the SHA-1 of the bytes last written.
  QHash<QString, QByteArray> listDigests;
  // Counts the clearings: a write handed over before one is dropped.
  std::atomic<quint64> clearings{0};
  // Whether the database refuses writes (a full disk): said for the first
  // list it refuses, not again for every list until one goes in. Both
  // threads' writes share it.
  std::atomic<bool> refusing{false};
  // Held for a write's last check and the write itself, and for counting a
  // clearing: a write then either is in the database before the clearing
  // removes the rows, or sees the clearing and is dropped. Never one that
  // lands after the rows were removed, for any reader to find until this
  // thread's own removal runs.
  std::mutex writing;

  // Opened on this thread, which checks the file's pages as the app starts.
  // A database that could not be opened keeps the writes and is opened
  // again with them.
  KeyValueDatabase* open() {
    if (!database) {
      database = std::make_unique<KeyValueDatabase>(path, KeyValueDatabase::Check::pages, clock);
      replacementsSeen = database->replacements();
    }
    return database.get();
  }
  // A file set aside since took what was written to it along: nothing is
  // known to be stored any more.
  quint64 replacementsSeen = 0;
  void forgetWritesToAReplacedFile() {
    if (open()->replacements() == replacementsSeen) return;
    replacementsSeen = database->replacements();
    lastKnown.clear();
    listDigests.clear();
  }
  enum class Outcome { written, kept, dropped };
  // Whether `bytes` went in under `key`, or wait in the database's memory
  // for its next write; dropped when a clearing came after `since`, the
  // count taken when the list was handed over.
  Outcome writeUnlessCleared(const QString& key, const QByteArray& bytes, quint64 since) {
    const std::lock_guard lock(writing);
    if (clearings.load() != since) return Outcome::dropped;
    return open()->set(key, bytes) ? Outcome::written : Outcome::kept;
  }
  void remember(const QString& key, const QList<ChatMessage>& messages) {
    // A bounded memory: as many chats as the memory cache keeps, and some.
    if (lastKnown.size() >= 64 && !lastKnown.contains(key)) lastKnown.clear();
    lastKnown.insert(key, messages);
  }
};

DataCacheManager::DataCacheManager(UserDefaults& defaults, Clock& clock, KeyValueDatabase& database)
    : defaults_(defaults), clock_(clock), database_(database) {
  moveEntriesFromSettings();
  messageStore_ = std::make_shared<MessageStore>();
  messageStore_->path = database_.filePath();
  messageStore_->clock = &clock_;
  messageWorker_ = std::make_unique<SerialWorker>(QStringLiteral("zorva-message-cache"));
  messageWorker_->start([store = messageStore_] { store->open(); });
  if (auto* app = QCoreApplication::instance()) {
    // The last answer's transcript is on disk before the process ends.
    quitHook_ = std::make_unique<QObject>();
    QObject::connect(app, &QCoreApplication::aboutToQuit, quitHook_.get(), [this] { flushWrites(3000); });
  }
}

DataCacheManager::~DataCacheManager() {
  // The connection ends on the thread that made it, after the pending writes.
  messageWorker_->start([store = messageStore_] { store->database.reset(); });
  messageWorker_.reset();
}

bool DataCacheManager::flushWrites(int timeoutMs) {
  // What a full disk refused is tried once more, after everything handed
  // over (the failure itself was logged when it happened).
  // Under the writes' lock, and not once a clearing came: the clearing's
  // removal ends those rows, and none may land meanwhile for a reader to find.
  messageWorker_->start([store = messageStore_, since = messageStore_->clearings.load()] {
    const std::lock_guard lock(store->writing);
    if (store->database && store->clearings.load() == since) store->database->writePending();
  });
  database_.writePending();
  return messageWorker_->drain(timeoutMs);
}

// Once, for a settings file written by an earlier version: the same keys and
// bytes go into the database, and the settings file shrinks back to settings.
void DataCacheManager::moveEntriesFromSettings() {
  if (!database_.isOpen()) return;
  QList<QPair<QString, QByteArray>> moved;
  QStringList keys;
  for (const QString& key : defaults_.keys()) {
    if (!key.startsWith(keyPrefix)) continue;
    keys << key;
    const auto bytes = defaults_.data(key);
    if (bytes && !database_.value(key)) moved.append({key, *bytes});
  }
  if (keys.isEmpty()) return;
  database_.setMany(moved);
  for (const QString& key : keys) defaults_.remove(key);
  defaults_.sync();
  logLine(u"📦 [DataCacheManager] Moved %1 cached lists out of the settings file", moved.size());
}

QString DataCacheManager::currentOrgSuffix() const {
  // The same rule as the API client's: an id it would not send names no
  // organization, so the lists shown are those of the account it asks for.
  const auto id = defaults_.string(QStringLiteral("currentOrganizationId"));
  if (!id || !APIClient::isPlainIdentifier(*id)) return QStringLiteral("personal");
  return *id;
}

QString DataCacheManager::messagesKey(qint64 chatId) const {
  return keyPrefix + QStringLiteral("messages_") + currentOrgSuffix() + QLatin1Char('_') + QString::number(chatId);
}

QString DataCacheManager::projectChatsKey(qint64 projectId) const {
  return keyPrefix + QStringLiteral("project_chats_") + currentOrgSuffix() + QLatin1Char('_') + QString::number(projectId);
}

namespace {

// Said once the database took the list, or refused it: "Cached 5 chats" is
// never logged for a list that is only in memory. A refusal is said once
// for as long as it lasts (the database says when it takes writes again).
// A list the database already holds says nothing of whether it takes writes.
enum class Stored { written, held, refused };
void logStored(std::atomic<bool>& refusing, Stored stored, qsizetype count, const QString& what) {
  if (stored != Stored::refused) {
    if (stored == Stored::written) refusing = false;
    logLine(u"📦 [DataCacheManager] Cached %1 %2", count, what);
  } else if (!refusing.exchange(true)) {
    logLine(u"❌ [DataCacheManager] %1 %2 not written: the database refused them, they are kept for its next write "
            u"(as are the lists after them, until it takes writes again)",
            count, what);
  }
}

QString describedList(const QString& key) {
  const QString kind = key.mid(DataCacheManager::keyPrefix.size());
  if (kind.startsWith(QLatin1String("project_chats_")))
    return QStringLiteral("chats for project %1").arg(kind.section(u'_', -1));
  if (kind.startsWith(QLatin1String("projects_"))) return QStringLiteral("projects");
  return QStringLiteral("chats");
}

}  // namespace

template <class T>
bool DataCacheManager::saveToDisk(const QList<T>& list, const QString& key) {
  return database_.set(key, json::encodeBytes(list));
}

// A list of 20,000 chats is megabytes of JSON: it is encoded and written on
// the cache's own thread, and not written again when its bytes are the same
// as the last ones written. The memory caches keep serving the new list.
template <class T>
void DataCacheManager::saveToDiskBehind(const QList<T>& list, const QString& key) {
  // Read back from here until the next clearing: the write may still be on
  // its way. The list it replaces goes with the write, so that its last
  // reference (20,000 chats to free) is dropped on the cache's thread.
  std::any replaced = lastSaved_.take(key);
  lastSaved_.insert(key, std::any(list));
  const quint64 clearings = messageStore_->clearings.load();
  messageWorker_->start([store = messageStore_, key, list, clearings, replaced = std::move(replaced)] {
    if (store->clearings.load() != clearings) return;  // cleared since it was handed over
    const QByteArray bytes = json::encodeBytes(list);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    store->forgetWritesToAReplacedFile();
    if (store->listDigests.value(key) == digest) {
      logStored(store->refusing, Stored::held, list.size(), describedList(key));
      return;
    }
    const auto outcome = store->writeUnlessCleared(key, bytes, clearings);
    if (outcome == MessageStore::Outcome::dropped) return;
    if (outcome == MessageStore::Outcome::written) store->listDigests.insert(key, digest);
    else store->listDigests.remove(key);
    logStored(store->refusing, outcome == MessageStore::Outcome::written ? Stored::written : Stored::refused, list.size(),
              describedList(key));
  });
}

template <class T>
std::optional<QList<T>> DataCacheManager::lastSavedList(const QString& key) const {
  if (const auto saved = lastSaved_.constFind(key); saved != lastSaved_.constEnd())
    if (const auto* list = std::any_cast<QList<T>>(&saved.value())) return *list;
  return std::nullopt;
}

template <class T>
std::optional<QList<T>> DataCacheManager::loadFromDisk(const QString& key) const {
  if (auto saved = lastSavedList<T>(key)) return saved;
  return readCachedList<T>(database_, key);
}

template <class T>
std::optional<QList<T>> DataCacheManager::memoryList(const QCache<QString, QList<T>>& cache, const QString& key) const {
  if (const auto* list = cache.object(key)) return *list;
  return lastSavedList<T>(key);
}

std::optional<QList<Chat>> DataCacheManager::memoryCachedChats() const { return memoryList(chatsCache_, chatsKey()); }

std::optional<QList<Project>> DataCacheManager::memoryCachedProjects() const {
  return memoryList(projectsCache_, projectsKey());
}

std::optional<QList<Chat>> DataCacheManager::memoryCachedProjectChats(qint64 projectId) const {
  return memoryList(projectChatsCache_, projectChatsKey(projectId));
}

// Thousands of chats and projects are megabytes of JSON: an earlier run's
// lists are read where the transcripts are, never on the window's thread.
QCoro::Task<DataCacheManager::StoredLists> DataCacheManager::loadStoredLists(StoredKind kind) {
  const QString org = currentOrgSuffix();
  const QString chats = chatsKey();
  const QString projects = projectsKey();
  const QString projectChatsPrefix = keyPrefix + QStringLiteral("project_chats_") + org + QLatin1Char('_');
  const quint64 clearings = messageStore_->clearings.load();
  // This cache may be gone when the reading ends (a view model that
  // outlived it is still waiting): nothing of it is touched then.
  const std::weak_ptr<int> alive = alive_;
  auto reading = messageWorker_->run([store = messageStore_, kind, chats, projects, projectChatsPrefix] {
    StoredLists out;
    KeyValueDatabase* database = store->open();
    if (!database) return out;
    if (kind == StoredKind::chats) {
      out.chats = readCachedList<Chat>(*database, chats);
      return out;
    }
    out.projects = readCachedList<Project>(*database, projects);
    if (out.projects)
      for (const Project& p : std::as_const(*out.projects))
        if (auto list = readCachedList<Chat>(*database, projectChatsPrefix + QString::number(p.id)))
          out.projectChats.insert(p.id, *list);
    return out;
  });
  StoredLists stored = co_await std::move(reading);
  if (alive.expired()) co_return StoredLists{};
  // Cleared (another account) or another organization since: nothing of it shows.
  if (messageStore_->clearings.load() != clearings || currentOrgSuffix() != org) co_return StoredLists{};
  // What this run cached meanwhile is newer than what was read.
  if (kind == StoredKind::chats) {
    if (auto memory = memoryList(chatsCache_, chats)) {
      stored.chats = memory;
    } else if (stored.chats) {
      logLine(u"📦 [DataCacheManager] Loaded %1 persisted chats", stored.chats->size());
      chatsCache_.insert(chats, new QList<Chat>(*stored.chats));
    }
    co_return stored;
  }
  if (auto memory = memoryList(projectsCache_, projects)) {
    stored.projects = memory;
  } else if (stored.projects) {
    logLine(u"📦 [DataCacheManager] Loaded %1 persisted projects", stored.projects->size());
    projectsCache_.insert(projects, new QList<Project>(*stored.projects));
  }
  for (auto it = stored.projectChats.begin(); it != stored.projectChats.end(); ++it)
    if (auto memory = memoryList(projectChatsCache_, projectChatsPrefix + QString::number(it.key()))) it.value() = *memory;
  co_return stored;
}

bool DataCacheManager::isStale(const std::optional<double>& fetchedAt) const {
  return !fetchedAt || clock_.now() - *fetchedAt > cacheTTL;
}

// ---- projects -------------------------------------------------------------------

std::optional<QList<Project>> DataCacheManager::getCachedProjects() {
  const QString key = projectsKey();
  if (const auto* cached = projectsCache_.object(key)) return *cached;
  return loadFromDisk<Project>(key);
}

void DataCacheManager::cacheProjects(const QList<Project>& projects) {
  projectsCache_.insert(projectsKey(), new QList<Project>(projects));
  projectsLastFetch_ = clock_.now();
  saveToDiskBehind(projects, projectsKey());
}

bool DataCacheManager::isProjectsCacheStale() const { return isStale(projectsLastFetch_); }

// ---- chats ------------------------------------------------------------------------

std::optional<QList<Chat>> DataCacheManager::getCachedChats() {
  const QString key = chatsKey();
  if (const auto* cached = chatsCache_.object(key)) return *cached;
  return loadFromDisk<Chat>(key);
}

void DataCacheManager::cacheChats(const QList<Chat>& chats) {
  chatsCache_.insert(chatsKey(), new QList<Chat>(chats));
  chatsLastFetch_ = clock_.now();
  saveToDiskBehind(chats, chatsKey());
}

void DataCacheManager::addChat(const Chat& chat) {
  QList<Chat> chats = getCachedChats().value_or(QList<Chat>());
  chats.removeIf([&](const Chat& c) { return c.id == chat.id; });
  chats.prepend(chat);
  cacheChats(chats);
}

void DataCacheManager::removeChat(qint64 id) {
  QList<Chat> chats = getCachedChats().value_or(QList<Chat>());
  chats.removeIf([&](const Chat& c) { return c.id == id; });
  cacheChats(chats);
}

bool DataCacheManager::isChatsCacheStale() const { return isStale(chatsLastFetch_); }

// ---- messages --------------------------------------------------------------------

std::optional<QList<ChatMessage>> DataCacheManager::getCachedMessages(qint64 chatId) {
  const QString key = messagesKey(chatId);
  if (const auto* cached = messagesCache_.object(key)) return *cached;
  return loadFromDisk<ChatMessage>(key);
}

std::optional<QList<ChatMessage>> DataCacheManager::memoryCachedMessages(qint64 chatId) {
  if (const auto* cached = messagesCache_.object(messagesKey(chatId))) return *cached;
  return std::nullopt;
}

QCoro::Task<std::optional<QList<ChatMessage>>> DataCacheManager::loadCachedMessages(qint64 chatId) {
  const QString key = messagesKey(chatId);
  if (const auto* cached = messagesCache_.object(key)) {
    std::optional<QList<ChatMessage>> inMemory = *cached;
    co_return inMemory;
  }
  auto read = [store = messageStore_, key]() -> std::optional<QList<ChatMessage>> {
    KeyValueDatabase* database = store->open();
    if (!database) return std::nullopt;
    const auto bytes = database->value(key);
    if (!bytes) return std::nullopt;
    try {
      QList<ChatMessage> messages = json::decodeBytes<QList<ChatMessage>>(*bytes);
      store->remember(key, messages);
      return messages;
    } catch (const json::DecodeError&) {
      // An entry an older version wrote differently reads as absent and stays.
      return std::nullopt;
    }
  };
  auto reading = messageWorker_->run(std::move(read));
  std::optional<QList<ChatMessage>> result = co_await std::move(reading);
  co_return result;
}

void DataCacheManager::cacheMessages(const QList<ChatMessage>& messages, qint64 chatId) {
  const QString key = messagesKey(chatId);
  messagesCache_.insert(key, new QList<ChatMessage>(messages));
  messagesLastFetch_.insert(chatId, clock_.now());
  const quint64 clearings = messageStore_->clearings.load();
  messageWorker_->start([store = messageStore_, key, messages, clearings, chatId] {
    if (store->clearings.load() != clearings) return;  // cleared since it was handed over
    const QString what = QStringLiteral("messages for chat %1").arg(chatId);
    store->forgetWritesToAReplacedFile();
    if (store->lastKnown.contains(key) && store->lastKnown.value(key) == messages) {
      logStored(store->refusing, Stored::held, messages.size(), what);
      return;
    }
    const auto outcome = store->writeUnlessCleared(key, json::encodeBytes(messages), clearings);
    if (outcome == MessageStore::Outcome::dropped) return;
    if (outcome == MessageStore::Outcome::written) store->remember(key, messages);
    else store->lastKnown.remove(key);
    logStored(store->refusing, outcome == MessageStore::Outcome::written ? Stored::written : Stored::refused,
              messages.size(), what);
  });
}

bool DataCacheManager::isMessagesCacheStale(qint64 chatId) const {
  const auto it = messagesLastFetch_.constFind(chatId);
  return isStale(it == messagesLastFetch_.constEnd() ? std::nullopt : std::optional<double>(*it));
}

// ---- project chats ---------------------------------------------------------------------

std::optional<QList<Chat>> DataCacheManager::getCachedProjectChats(qint64 projectId) {
  const QString key = projectChatsKey(projectId);
  if (const auto* cached = projectChatsCache_.object(key)) return *cached;
  return loadFromDisk<Chat>(key);
}

void DataCacheManager::cacheProjectChats(const QList<Chat>& chats, qint64 projectId) {
  projectChatsCache_.insert(projectChatsKey(projectId), new QList<Chat>(chats));
  projectChatsLastFetch_.insert(projectId, clock_.now());
  saveToDiskBehind(chats, projectChatsKey(projectId));
}

void DataCacheManager::addProjectChat(const Chat& chat, qint64 projectId) {
  QList<Chat> chats = getCachedProjectChats(projectId).value_or(QList<Chat>());
  chats.removeIf([&](const Chat& c) { return c.id == chat.id; });
  chats.prepend(chat);
  cacheProjectChats(chats, projectId);
}

void DataCacheManager::removeProjectChat(qint64 chatId, qint64 projectId) {
  QList<Chat> chats = getCachedProjectChats(projectId).value_or(QList<Chat>());
  chats.removeIf([&](const Chat& c) { return c.id == chatId; });
  cacheProjectChats(chats, projectId);
}

bool DataCacheManager::isProjectChatsCacheStale(qint64 projectId) const {
  const auto it = projectChatsLastFetch_.constFind(projectId);
  return isStale(it == projectChatsLastFetch_.constEnd() ? std::nullopt : std::optional<double>(*it));
}

// ---- media ---------------------------------------------------------------------------------

std::optional<QStringList> DataCacheManager::getCachedMediaImages() {
  return loadFromDisk<QString>(keyPrefix + QStringLiteral("media_images_") + currentOrgSuffix());
}

void DataCacheManager::cacheMediaImages(const QStringList& urls) {
  const bool written = saveToDisk(urls, keyPrefix + QStringLiteral("media_images_") + currentOrgSuffix());
  logStored(messageStore_->refusing, written ? Stored::written : Stored::refused, urls.size(),
            QStringLiteral("media image URLs"));
}

std::optional<QStringList> DataCacheManager::getCachedMediaVideos() {
  return loadFromDisk<QString>(keyPrefix + QStringLiteral("media_videos_") + currentOrgSuffix());
}

void DataCacheManager::cacheMediaVideos(const QStringList& urls) {
  const bool written = saveToDisk(urls, keyPrefix + QStringLiteral("media_videos_") + currentOrgSuffix());
  logStored(messageStore_->refusing, written ? Stored::written : Stored::refused, urls.size(),
            QStringLiteral("media video URLs"));
}

std::optional<QList<MusicTrack>> DataCacheManager::getCachedMusicTracks() {
  return loadFromDisk<MusicTrack>(keyPrefix + QStringLiteral("media_music_") + currentOrgSuffix());
}

void DataCacheManager::cacheMusicTracks(const QList<MusicTrack>& tracks) {
  const bool written = saveToDisk(tracks, keyPrefix + QStringLiteral("media_music_") + currentOrgSuffix());
  logStored(messageStore_->refusing, written ? Stored::written : Stored::refused, tracks.size(),
            QStringLiteral("music tracks"));
}

// ---- size and clearing --------------------------------------------------------------------------

qint64 DataCacheManager::diskCacheSize() const { return database_.totalSize(keyPrefix); }

QString DataCacheManager::databasePath() const { return database_.filePath(); }

void DataCacheManager::clearAll() {
  // Writes still on their way are dropped; one already writing ends first
  // (the wait is that one row's write), and its row goes with the rest below.
  {
    const std::lock_guard lock(messageStore_->writing);
    ++messageStore_->clearings;
  }
  // Only what this thread writes: the media lists are written elsewhere.
  QStringList behind;
  for (const char* kind : {"messages_", "chats_", "projects_", "project_chats_"})
    behind << keyPrefix + QLatin1String(kind);
  messageWorker_->start([store = messageStore_, behind] {
    store->lastKnown.clear();
    store->listDigests.clear();
    for (const QString& prefix : behind) store->open()->removeAll(prefix);
  });
  lastSaved_.clear();
  projectsCache_.clear();
  chatsCache_.clear();
  messagesCache_.clear();
  projectChatsCache_.clear();
  database_.removeAll(keyPrefix);
  projectsLastFetch_.reset();
  chatsLastFetch_.reset();
  messagesLastFetch_.clear();
  projectChatsLastFetch_.clear();
  logLine(QStringLiteral("🗑️ [DataCacheManager] Cleared all caches"));
}

void DataCacheManager::claimForAccount(const QString& userId) {
  const auto owner = database_.value(kOwnerKey);
  if (owner && QString::fromUtf8(*owner) == userId) return;
  // Lists left by another account (or by a version that did not record
  // whose they were) must never be shown to this one.
  if (!database_.keys(keyPrefix).isEmpty() || !chatsCache_.isEmpty() || !projectsCache_.isEmpty() ||
      !messagesCache_.isEmpty() || !projectChatsCache_.isEmpty()) {
    logLine(QStringLiteral("🗑️ [DataCacheManager] Cached lists belong to another account"));
    clearAll();
  }
  database_.set(kOwnerKey, userId.toUtf8());
}

void DataCacheManager::clearForSignOut() {
  clearAll();
  database_.remove(kOwnerKey);
  // Copies of the account's files, kept for its file cards.
  [[maybe_unused]] auto previews = filepreviews::clear();
}

// ---- CacheManager -----------------------------------------------------------------------------------

CacheManager& CacheManager::shared() {
  static CacheManager* manager = [] {
    auto* m = new CacheManager(DataCacheManager::shared());
    if (QCoreApplication::instance()) m->moveToThread(QCoreApplication::instance()->thread());
    return m;
  }();
  return *manager;
}

CacheManager::CacheManager(DataCacheManager& dataCache, QObject* parent) : QObject(parent), dataCache_(dataCache) {}

void CacheManager::refreshSizes() { measureSizes(); }

QCoro::Task<void> CacheManager::measureSizes() {
  QPointer<CacheManager> self(this);
  const quint64 measurement = ++measurement_;
  struct Sizes {
    qint64 image = 0, data = 0, media = 0;
  };
  // The caches themselves stay on this thread; only their folders' names go.
  const QList<CacheFolder> imageFolders{ImageCache::shared().folder(), ImageCacheManager::shared().folder(),
                                        VideoThumbnailCache::shared().folder()};
  const CacheFolder mediaFolder = MediaFileCache::shared().folder();
  const QString databasePath = dataCache_.databasePath();
  const QString prefix = DataCacheManager::keyPrefix;
  auto measure = [imageFolders, mediaFolder, databasePath, prefix] {
    Sizes s;
    for (const CacheFolder& folder : imageFolders) s.image += folder.diskCacheSize();
    s.media = mediaFolder.diskCacheSize();
    if (!databasePath.isEmpty()) {
      // A connection of this thread's own; the window's stays free.
      KeyValueDatabase database(databasePath);
      s.data = database.totalSize(prefix);
    }
    return s;
  };
  const Sizes sizes = co_await runInBackground(std::move(measure));
  if (!self || measurement != measurement_) co_return;
  imageCacheSize_ = sizes.image;
  dataCacheSize_ = sizes.data;
  mediaCacheSize_ = sizes.media;
  Q_EMIT sizesChanged();
}

void CacheManager::clearAll() { clearAndMeasure(); }

QCoro::Task<void> CacheManager::clearAndMeasure() {
  ImageCache::shared().clearAll();
  ImageCacheManager::shared().clearAll();
  VideoThumbnailCache::shared().clearAll();
  dataCache_.clearAll();
  MediaFileCache::shared().clearAll();
  [[maybe_unused]] auto previews = filepreviews::clear();
  co_await measureSizes();
}

QString CacheManager::formattedSize(qint64 bytes) {
  if (bytes == 0) return QStringLiteral("0 байт");
  double value = static_cast<double>(bytes) / 1024.0;
  if (value < 1024.0) return QString::asprintf("%.1f КБ", value);
  value /= 1024.0;
  if (value < 1024.0) return QString::asprintf("%.1f МБ", value);
  value /= 1024.0;
  return QString::asprintf("%.1f ГБ", value);
}

}  // namespace zorva
