#pragma once

#include "chat/ChatRecords.h"
#include "media/MusicTrack.h"
#include "projects/ProjectRecords.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <any>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class Clock;
class KeyValueDatabase;
class SerialWorker;
class UserDefaults;

// The last known lists of projects, chats, messages and media, per
// organization: in memory and as JSON rows of an SQLite database, so screens
// show them at once while fresh data loads and after a restart. Every key
// starts with "cached_"; the organization part comes from
// "currentOrganizationId" in the settings ("personal" without one, or when it
// is no id the API client would send), read afresh on every call. Entries
// that earlier versions kept in the settings file move into the database.
// The lists belong to one signed-in account: another account's are removed
// before it can see them.
class DataCacheManager {
 public:
  static inline const QString keyPrefix = QStringLiteral("cached_");
  static constexpr double cacheTTL = 300;  // seconds

  static DataCacheManager& shared();
  // On the app's standard cache database.
  DataCacheManager(UserDefaults& defaults, Clock& clock);
  DataCacheManager(UserDefaults& defaults, Clock& clock, KeyValueDatabase& database);
  ~DataCacheManager();
  DataCacheManager(const DataCacheManager&) = delete;
  DataCacheManager& operator=(const DataCacheManager&) = delete;

  // The lists an earlier run stored for the current organization, read and
  // decoded on the cache's own thread (after every write handed to it
  // before): the chats, or the projects with the chats of each; a list this
  // run holds in memory is taken from there instead. Empty when the cache is
  // cleared or the organization changes meanwhile.
  enum class StoredKind { chats, projects };
  struct StoredLists {
    std::optional<QList<Chat>> chats;
    std::optional<QList<Project>> projects;
    QHash<qint64, QList<Chat>> projectChats;
  };
  QCoro::Task<StoredLists> loadStoredLists(StoredKind kind);
  // The memory copies alone, when there are (nothing is read from disk).
  std::optional<QList<Chat>> memoryCachedChats() const;
  std::optional<QList<Project>> memoryCachedProjects() const;
  std::optional<QList<Chat>> memoryCachedProjectChats(qint64 projectId) const;

  std::optional<QList<Project>> getCachedProjects();
  void cacheProjects(const QList<Project>& projects);
  bool isProjectsCacheStale() const;

  std::optional<QList<Chat>> getCachedChats();
  void cacheChats(const QList<Chat>& chats);
  void addChat(const Chat& chat);  // at the front, replacing a chat with its id
  void removeChat(qint64 id);
  bool isChatsCacheStale() const;

  std::optional<QList<ChatMessage>> getCachedMessages(qint64 chatId);
  // The same without blocking the caller: the memory copy at once (the task
  // is then done when it is made), else the stored list read and decoded on
  // the cache's own thread, after every write handed to it before.
  QCoro::Task<std::optional<QList<ChatMessage>>> loadCachedMessages(qint64 chatId);
  // The memory copy alone, when there is one.
  std::optional<QList<ChatMessage>> memoryCachedMessages(qint64 chatId);
  // Kept in memory at once; encoded and written on the cache's own thread,
  // and only when the list differs from what it last read or wrote there.
  void cacheMessages(const QList<ChatMessage>& messages, qint64 chatId);
  bool isMessagesCacheStale(qint64 chatId) const;

  std::optional<QList<Chat>> getCachedProjectChats(qint64 projectId);
  void cacheProjectChats(const QList<Chat>& chats, qint64 projectId);
  void addProjectChat(const Chat& chat, qint64 projectId);
  void removeProjectChat(qint64 chatId, qint64 projectId);
  bool isProjectChatsCacheStale(qint64 projectId) const;

  std::optional<QStringList> getCachedMediaImages();
  void cacheMediaImages(const QStringList& urls);
  std::optional<QStringList> getCachedMediaVideos();
  void cacheMediaVideos(const QStringList& urls);
  std::optional<QList<MusicTrack>> getCachedMusicTracks();
  void cacheMusicTracks(const QList<MusicTrack>& tracks);

  // Blocks until every write handed to the cache's thread is done, for at
  // most `timeoutMs` (quitting, checks); whether they all are.
  bool flushWrites(int timeoutMs = 5000);

  // Bytes of every stored "cached_" entry, of all organizations.
  qint64 diskCacheSize() const;
  // The database file, for a reader on another thread (its own connection).
  QString databasePath() const;
  // Empties memory and removes every "cached_" entry; other settings stay.
  void clearAll();

  // The signed-in account these lists are for, before any screen of it reads
  // them: the lists of another account, or of an unknown one, are removed.
  void claimForAccount(const QString& userId);
  // At sign-out: removes everything and forgets the account.
  void clearForSignOut();

 private:
  QString currentOrgSuffix() const;
  template <class T>
  bool saveToDisk(const QList<T>& list, const QString& key);
  template <class T>
  void saveToDiskBehind(const QList<T>& list, const QString& key);
  template <class T>
  std::optional<QList<T>> loadFromDisk(const QString& key) const;
  template <class T>
  std::optional<QList<T>> lastSavedList(const QString& key) const;
  template <class T>
  std::optional<QList<T>> memoryList(const QCache<QString, QList<T>>& cache, const QString& key) const;
  void moveEntriesFromSettings();
  bool isStale(const std::optional<double>& fetchedAt) const;

  QString projectsKey() const { return keyPrefix + QStringLiteral("projects_") + currentOrgSuffix(); }
  QString chatsKey() const { return keyPrefix + QStringLiteral("chats_") + currentOrgSuffix(); }
  QString messagesKey(qint64 chatId) const;
  QString projectChatsKey(qint64 projectId) const;

  UserDefaults& defaults_;
  Clock& clock_;
  KeyValueDatabase& database_;
  // Each list key's last list handed to the cache's thread (lists share
  // their data with the memory caches, so this costs little).
  QHash<QString, std::any> lastSaved_;
  // Expires with this cache, for the readings still under way then.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  // The messages' own thread, with its own connection to the database file:
  // long transcripts are decoded and encoded there, never on the window's.
  struct MessageStore;
  std::shared_ptr<MessageStore> messageStore_;
  std::unique_ptr<SerialWorker> messageWorker_;
  std::unique_ptr<QObject> quitHook_;
  QCache<QString, QList<Project>> projectsCache_{1};
  QCache<QString, QList<Chat>> chatsCache_{1};
  QCache<QString, QList<ChatMessage>> messagesCache_{50};
  QCache<QString, QList<Chat>> projectChatsCache_{20};  // by the stored key, organization included
  std::optional<double> projectsLastFetch_;
  std::optional<double> chatsLastFetch_;
  QHash<qint64, double> messagesLastFetch_;
  QHash<qint64, double> projectChatsLastFetch_;
};

// The storage summary the settings show: what the image, data and media
// caches take on disk, and clearing them all.
class CacheManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(qint64 totalSize READ totalSize NOTIFY sizesChanged)
 public:
  static CacheManager& shared();
  explicit CacheManager(DataCacheManager& dataCache, QObject* parent = nullptr);

  qint64 imageCacheSize() const { return imageCacheSize_; }
  qint64 dataCacheSize() const { return dataCacheSize_; }
  qint64 mediaCacheSize() const { return mediaCacheSize_; }
  qint64 totalSize() const { return imageCacheSize_ + dataCacheSize_ + mediaCacheSize_; }

  // Measures the caches on disk off the window's thread and publishes the
  // sizes when done; a later measurement wins over an earlier one.
  Q_INVOKABLE void refreshSizes();
  QCoro::Task<void> measureSizes();
  // Empties every cache, then measures again: what a download still in
  // flight wrote meanwhile is counted, not hidden behind a zero.
  Q_INVOKABLE void clearAll();
  QCoro::Task<void> clearAndMeasure();
  // "0 байт", "1.5 КБ", "1.0 МБ", "5.0 ГБ": binary units, one decimal.
  Q_INVOKABLE static QString formattedSize(qint64 bytes);

 Q_SIGNALS:
  void sizesChanged();

 private:
  DataCacheManager& dataCache_;
  quint64 measurement_ = 0;
  qint64 imageCacheSize_ = 0;
  qint64 dataCacheSize_ = 0;
  qint64 mediaCacheSize_ = 0;
};

}  // namespace zorva
