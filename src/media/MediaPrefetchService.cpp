#include "media/MediaPrefetchService.h"

#include "api/Cancellation.h"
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

QCoro::Task<void> MediaPrefetchService::defaultBody(Cancellation&) {
  // HOOK: the chat list, the messages of the first chats and the media lists
  // are loaded here once the chat service's REST calls and the media service
  // exist; until then a prefetch only marks that it has run.
  co_return;
}

}  // namespace zorva
