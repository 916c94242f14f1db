/*
 * Keeps an account's image, video and music lists in the cache's key-value database, without
 * blocking the caller on the disk. A read or write packs its arguments into a job, hands it to one
 * serial worker and resumes when that job has ended. The jobs share the State, which holds one
 * connection per database path. Because a QCoro task starts running when called, jobs queue in
 * call order.
 */
#include "mediaviewmodel/MediaListStore.h"

#include "cache/CachedList.h"
#include "cache/DataCacheManager.h"
#include "json/Json.h"
#include "platform/KeyValueDatabase.h"
#include "platform/SerialWorker.h"

#include <QCoreApplication>
#include <QHash>

#include <memory>

namespace zorva {

namespace {

QString imagesKey(const QString& account) { return DataCacheManager::keyPrefix + QStringLiteral("media_images_") + account; }
QString videosKey(const QString& account) { return DataCacheManager::keyPrefix + QStringLiteral("media_videos_") + account; }
QString musicKey(const QString& account) { return DataCacheManager::keyPrefix + QStringLiteral("media_music_") + account; }

}  // namespace

struct MediaListStore::State {
  SerialWorker worker{QStringLiteral("zorva-media-lists")};
  // Touched on the worker's thread only: a connection serves the thread that made it.
  QHash<QString, std::shared_ptr<KeyValueDatabase>> databases;
  // Serves as the context object of the aboutToQuit connection, since the store itself is no
  // QObject.
  std::unique_ptr<QObject> quitHook;

  // A database that could not be opened keeps the writes and opens with a later one.
  KeyValueDatabase* open(const QString& path) {
    // operator[] adds a null entry for a new path; the reference lets the next line fill it in
    // place.
    auto& database = databases[path];
    if (!database) database = std::make_shared<KeyValueDatabase>(path);
    return database.get();
  }
};

MediaListStore& MediaListStore::shared() {
  static MediaListStore* store = new MediaListStore;
  return *store;
}

MediaListStore::MediaListStore() : state_(new State) {
  if (auto* app = QCoreApplication::instance()) {
    // The lists of the last load are on disk before the process ends.
    state_->quitHook = std::make_unique<QObject>();
    QObject::connect(app, &QCoreApplication::aboutToQuit, state_->quitHook.get(),
                     [state = state_] { state->worker.drain(3000); });
  }
}

QCoro::Task<StoredMediaLists> MediaListStore::read(QString databasePath, QString account) {
  // The job owns copies of its arguments and the State pointer, so it needs neither the store nor
  // this coroutine's frame while it runs on the worker.
  auto job = [state = state_, databasePath, account]() -> StoredMediaLists {
    StoredMediaLists lists;
    // Without a path all three lists stay unset, which callers see as nothing stored.
    if (databasePath.isEmpty()) return lists;
    KeyValueDatabase* database = state->open(databasePath);
    if (!database) return lists;
    lists.images = readCachedList<QString>(*database, imagesKey(account));
    lists.videos = readCachedList<QString>(*database, videosKey(account));
    lists.tracks = readCachedList<MusicTrack>(*database, musicKey(account));
    return lists;
  };
  auto reading = state_->worker.run(std::move(job));
  StoredMediaLists lists = co_await std::move(reading);
  co_return lists;
}

QCoro::Task<void> MediaListStore::write(QString databasePath, QString account, StoredMediaLists lists) {
  auto job = [state = state_, databasePath, account, lists] {
    if (databasePath.isEmpty()) return;
    KeyValueDatabase* database = state->open(databasePath);
    if (!database) return;
    QList<QPair<QString, QByteArray>> rows;
    // An unset list leaves its stored row alone, while a set but empty one is written and so
    // replaces older content.
    if (lists.images) rows.append({imagesKey(account), json::encodeBytes(*lists.images)});
    if (lists.videos) rows.append({videosKey(account), json::encodeBytes(*lists.videos)});
    if (lists.tracks) rows.append({musicKey(account), json::encodeBytes(*lists.tracks)});
    database->setMany(rows);
  };
  auto writing = state_->worker.run(std::move(job));
  co_await std::move(writing);
}

}  // namespace zorva
