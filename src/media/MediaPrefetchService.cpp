#include "media/MediaPrefetchService.h"

#include "api/Cancellation.h"
#include "chat/ChatService.h"
#include "platform/Log.h"

#include <QCoreApplication>

#include <qcoro/qcorotimer.h>

namespace zorva {

MediaPrefetchService& MediaPrefetchService::shared() {
  static MediaPrefetchService* instance = [] {
    auto* s = new MediaPrefetchService();
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *instance;
}

MediaPrefetchService::MediaPrefetchService(QObject* parent) : QObject(parent), body_(&MediaPrefetchService::defaultBody) {}

MediaPrefetchService::~MediaPrefetchService() {
  if (prefetchTask_) prefetchTask_->cancel();
}

void MediaPrefetchService::prefetchIfNeeded() {
  if (hasPrefetched_ || prefetchTask_) return;
  hasPrefetched_ = true;
  auto* cancel = new Cancellation(this);
  prefetchTask_ = cancel;
  run(cancel);
}

void MediaPrefetchService::reset() {
  if (prefetchTask_) {
    // The task itself lets go of its token when it ends.
    Cancellation* cancel = prefetchTask_;
    prefetchTask_ = nullptr;
    cancel->cancel();
  }
  hasPrefetched_ = false;
}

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
    Body body = body_;
    if (body) co_await body(*cancel);
  } catch (const std::exception&) {
    // A prefetch that fails only leaves the caches cold.
  }
  if (!self || !cancel) co_return;
  const bool cancelled = cancel->isCancelled();
  if (prefetchTask_ == cancel) prefetchTask_ = nullptr;
  cancel->deleteLater();
  if (cancelled) co_return;
  logLine(QStringLiteral("📦 [Prefetch] Background prefetch complete"));
  Q_EMIT prefetchFinished();
}

QCoro::Task<void> MediaPrefetchService::defaultBody(Cancellation& cancel) {
  QPointer<Cancellation> guard(&cancel);
  ChatService& chats = ChatService::shared();
  const QList<Chat> list = co_await chats.getChats();
  for (qsizetype i = 0; i < list.size() && i < firstChatsToPrefetch; ++i) {
    if (!guard || guard->isCancelled()) co_return;
    co_await chats.getMessages(list.at(i).id);
  }
  // HOOK: the replies go into the chat and message caches, and the user's
  // media lists are loaded, once those caches and the media service exist.
}

}  // namespace zorva
