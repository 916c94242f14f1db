/*
 * Fills the chat and media caches in the background after sign-in. prefetchIfNeeded makes a
 * cancellation token and starts run, which executes the installed body; the default body goes
 * through chats, images, videos, music and chat images, one after another. The token ties a run to
 * its session: reset cancels it and lets a new run begin, while the old one stops at its next
 * check. Steps catch and log request failures themselves, so a failed request does not keep later
 * steps from running.
 */
#include "mediaviewmodel/MediaPrefetchService.h"

#include "api/Cancellation.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "chat/ChatService.h"
#include "cache/DataCacheManager.h"
#include "media/MediaCaches.h"
#include "media/MediaService.h"
#include "platform/Log.h"

#include <QCoreApplication>

#include <qcoro/qcorotimer.h>

namespace zorva {

MediaPrefetchService& MediaPrefetchService::shared() {
  static MediaPrefetchService* instance = [] {
    auto* s = new MediaPrefetchService();
    // A QObject belongs to the thread that creates it, so a first call from another thread would
    // otherwise tie the service to that thread.
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *instance;
}

MediaPrefetchService::MediaPrefetchService(QObject* parent) : QObject(parent), body_(&MediaPrefetchService::defaultBody) {}

MediaPrefetchService::~MediaPrefetchService() {
  // The token is a child of this object and is deleted with it; cancelling first lets work in
  // progress see the stop, and run later finds its guarded pointers null.
  if (prefetchTask_) prefetchTask_->cancel();
}

void MediaPrefetchService::prefetchIfNeeded() {
  if (hasPrefetched_ || prefetchTask_) return;
  // Set before the work starts and not taken back on failure, so a failed prefetch is not tried
  // again until reset.
  hasPrefetched_ = true;
  auto* cancel = new Cancellation(this);
  prefetchTask_ = cancel;
  run(cancel);
}

void MediaPrefetchService::reset() {
  if (prefetchTask_) {
    // The task itself lets go of its token when it ends.
    Cancellation* cancel = prefetchTask_;
    // Cleared before cancel(), so the service already holds no task by the time the cancellation
    // takes effect.
    prefetchTask_ = nullptr;
    cancel->cancel();
  }
  hasPrefetched_ = false;
  // Sent even when no prefetch was running, since listeners use it as the end of the session.
  Q_EMIT sessionEnded();
}

// Owns the end of its token: whichever way the run ends, the token is released with deleteLater as
// long as both it and the service still exist.
QCoro::Task<void> MediaPrefetchService::run(QPointer<Cancellation> cancel) {
  QPointer<MediaPrefetchService> self(this);
  // Runs in the background: the caller (the session check) goes on first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!self || !cancel || cancel->isCancelled()) {
    if (self && cancel) cancel->deleteLater();
    co_return;
  }
  logLine(QStringLiteral("📦 [Prefetch] Starting background prefetch..."));
  try {
    // The copy keeps the callable alive across the await, even if setBody replaces the member
    // meanwhile; a coroutine lambda reads its captures from that object.
    Body body = body_;
    if (body) co_await body(*cancel);
  } catch (const std::exception&) {
    // A prefetch that fails only leaves the caches cold.
  }
  if (!self || !cancel) co_return;
  // After a reset and a new sign-in the member may already hold the next run's token, which an
  // older run must not clear.
  if (prefetchTask_ == cancel) prefetchTask_ = nullptr;
  cancel->deleteLater();
  // A cancelled prefetch ends through its steps' early returns and says so too.
  logLine(QStringLiteral("📦 [Prefetch] Background prefetch complete"));
  Q_EMIT prefetchFinished();
}

namespace {

// A token that has been deleted counts as cancelled, so a step need not tell the two apart.
bool stopped(const QPointer<Cancellation>& cancel) { return !cancel || cancel->isCancelled(); }

QString describe(const std::exception& e) {
  if (const auto* api = dynamic_cast<const APIError*>(&e)) return api->message();
  if (const auto* transport = dynamic_cast<const TransportError*>(&e)) return transport->description();
  return QString::fromUtf8(e.what());
}

// Stores the chat list first, then walks the leading chats for their messages. Without a chat list
// there is nothing to walk, so that failure ends the step.
QCoro::Task<void> prefetchChatData(MediaPrefetchService::Sources s, QPointer<Cancellation> cancel) {
  QList<Chat> chats;
  try {
    chats = co_await s.chats.getChats();
  } catch (const std::exception& e) {
    logLine(u"⚠️ [Prefetch] Chat data prefetch failed: %1", describe(e));
    co_return;
  }
  // A reply that arrives after the sign-out belongs to the account that left:
  // it must not reach the cache the next account reads.
  if (stopped(cancel)) co_return;
  s.cache.cacheChats(chats);
  logLine(u"📦 [Prefetch] Cached %1 chats", chats.size());
  // With 35 chats the first 20 are considered, with 7 all 7.
  const qsizetype considered = std::min<qsizetype>(chats.size(), MediaPrefetchService::firstChatsToPrefetch);
  for (qsizetype i = 0; i < considered; ++i) {
    if (stopped(cancel)) co_return;
    const qint64 id = chats.at(i).id;
    // Fresh only when fetched in this run: the cheap check first, so a
    // transcript is never read from disk here only to be refetched.
    if (!s.cache.isMessagesCacheStale(id) && s.cache.getCachedMessages(id)) continue;
    // The try sits inside the loop, so one chat that fails is logged and the next is still
    // fetched.
    try {
      const QList<ChatMessage> messages = co_await s.chats.getMessages(id);
      // Checked again after the await, because a sign-out during the request would otherwise store
      // these messages for the wrong account.
      if (stopped(cancel)) co_return;
      s.cache.cacheMessages(messages, id);
    } catch (const std::exception& e) {
      logLine(u"⚠️ [Prefetch] Messages for chat %1 failed: %2", id, describe(e));
    }
  }
  logLine(u"📦 [Prefetch] Prefetched messages for up to %1 chats", considered);
}

// Returns nullopt for a request that failed, already logged with the caller's prefix; an empty
// reply comes back as a response without items.
QCoro::Task<std::optional<MediaService::MediaResponse>> mediaList(MediaService& media, const QString& type,
                                                                  const QString& failureLine) {
  try {
    co_return co_await media.getUserMedia(type, MediaPrefetchService::mediaItemsToPrefetch, 0);
  } catch (const std::exception& e) {
    logLine(u"%1%2", failureLine, describe(e));
    co_return std::nullopt;
  }
}

// Keeps the reply's order and leaves out items without a link, so the result can be shorter than
// the reply.
QStringList linksOf(const MediaService::MediaResponse& list) {
  QStringList links;
  for (const auto& item : list.data) {
    if (auto link = item.content.mediaLink()) links.append(*link);
  }
  return links;
}

// Loads each link into the chat's image store, one at a time; false when cancelled.
QCoro::Task<bool> loadImagesOneByOne(ImageCache& images, QStringList links, QPointer<Cancellation> cancel) {
  for (const QString& link : links) {
    if (stopped(cancel)) co_return false;
    const QUrl url(link);
    // Relative text cannot be fetched and is passed over without ending the loop.
    if (!url.isValid() || url.isRelative()) continue;
    co_await images.load(url);
  }
  co_return true;
}

// The token is looked at between files, so a transfer already under way is waited for before the
// loop stops.
QCoro::Task<bool> cacheFilesOneByOne(MediaFileCache& files, QStringList links, QPointer<Cancellation> cancel) {
  for (const QString& link : links) {
    if (stopped(cancel)) co_return false;
    const QUrl url(link);
    if (!url.isValid() || url.isRelative()) continue;
    co_await files.cacheFile(url);
  }
  co_return true;
}

QCoro::Task<void> prefetchImages(MediaPrefetchService::Sources s, QPointer<Cancellation> cancel) {
  const auto list = co_await mediaList(s.media, QStringLiteral("image_url"),
                                       QStringLiteral("⚠️ [MediaPrefetch] Images prefetch failed: "));
  if (!list) co_return;
  const QStringList links = linksOf(*list);
  if (links.isEmpty()) co_return;
  logLine(u"📦 [MediaPrefetch] Prefetching %1 gallery images", links.size());
  // The gallery store gets the whole list in one call that is not awaited here; the loop below
  // then fills the chat's store link by link.
  s.galleryImages.preload(links);
  co_await loadImagesOneByOne(s.images, links, cancel);
}

QCoro::Task<void> prefetchVideos(MediaPrefetchService::Sources s, QPointer<Cancellation> cancel) {
  const auto list = co_await mediaList(s.media, QStringLiteral("video_url"),
                                       QStringLiteral("⚠️ [Prefetch] Video prefetch failed: "));
  if (!list) co_return;
  const QStringList links = linksOf(*list);
  if (links.isEmpty()) co_return;
  logLine(u"📦 [Prefetch] Prefetching %1 video files", links.size());
  // On cancellation the completion line is left out.
  if (!co_await cacheFilesOneByOne(s.files, links, cancel)) co_return;
  logLine(QStringLiteral("📦 [Prefetch] Video prefetch complete"));
}

QCoro::Task<void> prefetchMusic(MediaPrefetchService::Sources s, QPointer<Cancellation> cancel) {
  const auto list = co_await mediaList(s.media, QStringLiteral("music_url"),
                                       QStringLiteral("⚠️ [Prefetch] Music prefetch failed: "));
  if (!list) co_return;
  QStringList covers, audio;
  for (const auto& item : list->data) {
    // An item's picture counts as a cover only when the item is of the music type, whereas audio
    // is taken from any item that has it.
    if (item.content.type == QLatin1String("music_url") && item.content.imageUrl) covers.append(*item.content.imageUrl);
    if (item.content.audioUrl) audio.append(*item.content.audioUrl);
  }
  if (!covers.isEmpty()) {
    logLine(u"📦 [Prefetch] Prefetching %1 music covers", covers.size());
    // Covers come before the audio, and a cancellation among them skips the audio too.
    if (!co_await loadImagesOneByOne(s.images, covers, cancel)) co_return;
  }
  if (audio.isEmpty()) co_return;
  logLine(u"📦 [Prefetch] Prefetching %1 audio files", audio.size());
  if (!co_await cacheFilesOneByOne(s.files, audio, cancel)) co_return;
  logLine(QStringLiteral("📦 [Prefetch] Audio prefetch complete"));
}

// Works from the cached chats and transcripts rather than the network, so it runs last, after the
// chat step has stored fresh ones. Links from all transcripts are gathered before the first image
// is loaded.
QCoro::Task<void> prefetchChatImages(MediaPrefetchService::Sources s, QPointer<Cancellation> cancel) {
  const auto chats = s.cache.getCachedChats();
  if (!chats) co_return;
  QStringList links;
  for (const Chat& chat : *chats) {
    // A transcript not in memory is read and decoded on the cache's thread.
    const auto messages = co_await s.cache.loadCachedMessages(chat.id);
    // Reading a transcript suspends, and the session may have ended by the time it arrives.
    if (stopped(cancel)) co_return;
    if (!messages) continue;
    for (const ChatMessage& m : *messages) {
      if (!m.content) continue;
      for (const MessageContent& part : *m.content) {
        if (part.kind != MessageContent::Kind::image) continue;
        const QUrl url(part.value);
        if (url.isValid() && !url.isRelative()) links.append(part.value);
      }
    }
  }
  if (links.isEmpty()) co_return;
  logLine(u"📦 [MediaPrefetch] Prefetching %1 chat images from cache", links.size());
  co_await loadImagesOneByOne(s.images, links, cancel);
}

}  // namespace

// The Sources struct holds references, so everything it names must outlive the body returned here.
MediaPrefetchService::Body MediaPrefetchService::stepsBody(Sources sources) {
  return [sources](Cancellation& cancel) -> QCoro::Task<void> {
    QPointer<Cancellation> guard(&cancel);
    // Copied into the coroutine's frame, so the steps do not depend on the lambda object for their
    // sources.
    const Sources s = sources;
    co_await prefetchChatData(s, guard);
    co_await prefetchImages(s, guard);
    co_await prefetchVideos(s, guard);
    co_await prefetchMusic(s, guard);
    co_await prefetchChatImages(s, guard);
  };
}

QCoro::Task<void> MediaPrefetchService::defaultBody(Cancellation& cancel) {
  // Made at the first prefetch and kept, so later runs use the same service object.
  static MediaService media(APIClient::shared());
  // `body` is a local of this coroutine and so stays alive until the awaited steps end.
  const Body body = stepsBody(Sources{ChatService::shared(), DataCacheManager::shared(), media, ImageCache::shared(),
                                      ImageCacheManager::shared(), MediaFileCache::shared()});
  co_await body(cancel);
}

}  // namespace zorva
