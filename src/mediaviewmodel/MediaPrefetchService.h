#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

namespace zorva {

class Cancellation;
class ChatService;
class DataCacheManager;
class ImageCache;
class ImageCacheManager;
class MediaFileCache;
class MediaService;

// Warms the chat and media caches once per sign-in, in the background, so the
// first screens after signing in open from cache. Failures stay inside.
class MediaPrefetchService : public QObject {
  Q_OBJECT
 public:
  // The work of one prefetch; it should stop early once `cancel` fires.
  using Body = std::function<QCoro::Task<void>(Cancellation& cancel)>;

  // How many of the first chats get their messages loaded, and how many items
  // of each media kind are asked for.
  static constexpr int firstChatsToPrefetch = 20;
  static constexpr int mediaItemsToPrefetch = 50;

  // What the prefetch fills, in order: the chat list and the messages of the
  // first chats (fresh ones skipped), the gallery images (both image stores),
  // the gallery videos, the music covers and files, the images of the cached
  // conversations. One transfer at a time; each step keeps its failures.
  struct Sources {
    ChatService& chats;
    DataCacheManager& cache;
    MediaService& media;
    ImageCache& images;
    ImageCacheManager& galleryImages;
    MediaFileCache& files;
  };
  static Body stepsBody(Sources sources);

  static MediaPrefetchService& shared();
  explicit MediaPrefetchService(QObject* parent = nullptr);
  ~MediaPrefetchService() override;

  // Starts the prefetch unless one has run since the last sign-out or one is
  // running. Returns at once.
  void prefetchIfNeeded();

  bool hasPrefetched() const { return hasPrefetched_; }
  // Whether a prefetch task is held (running).
  bool hasPrefetchTask() const { return !prefetchTask_.isNull(); }
  // Sign-out (account deletion signs out too): cancels the held task and
  // forgets that a prefetch ran, so the next sign-in prefetches again; then
  // announces the end of the account's media session (sessionEnded).
  void reset();

  // Replaces what a prefetch does (the caches' owners install theirs).
  void setBody(Body body) { body_ = std::move(body); }

 Q_SIGNALS:
  void prefetchFinished();
  // The signed-in account is gone: its music stops and a picture still
  // loading to open is dropped.
  void sessionEnded();

 private:
  QCoro::Task<void> run(QPointer<Cancellation> cancel);
  static QCoro::Task<void> defaultBody(Cancellation& cancel);

  bool hasPrefetched_ = false;
  // The running prefetch is represented by its cancellation token; it is
  // cleared when the task ends or is cancelled.
  QPointer<Cancellation> prefetchTask_;
  Body body_;
};

}  // namespace zorva
