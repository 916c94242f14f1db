/*
 * Finds the still of one link, first in the thumbnail cache, then through a VideoPoster, with a
 * process-wide count and a waiting list holding down how many posters work at once. load() starts
 * fetch(), which finishes from the cache, joins the list or calls startRead(). endRead() gives the
 * slot back and wakes the next in line. The count and the list have no lock, so all of this has to
 * stay on one thread.
 */
#include "VideoStill.h"

#include "VideoPoster.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"

#include <QList>
#include <QUrl>

namespace zorva::mediaviews {

namespace {

int running = 0;
QList<QPointer<VideoStill>>& waiting() {
  static QList<QPointer<VideoStill>> list;
  return list;
}

}  // namespace

int VideoStill::readsRunning() { return running; }

VideoStill::VideoStill(QObject* parent) : QObject(parent) {}

VideoStill::~VideoStill() {
  waiting().removeAll(QPointer<VideoStill>(this));
  if (poster_) delete poster_;
  endRead();
}

void VideoStill::setLink(const QString& link) {
  if (link_ == link) return;
  // Makes a fetch still waiting on the cache for the old link drop its result when it resumes.
  ++generation_;
  waiting().removeAll(QPointer<VideoStill>(this));
  if (poster_) delete poster_;
  endRead();
  link_ = link;
  image_ = VideoThumbnailCache::shared().memoryImage(link);
  // A still found in memory counts as the one attempt, so load() then does nothing.
  started_ = !image_.isNull();
  finished_ = started_;
  Q_EMIT linkChanged();
  Q_EMIT changed();
}

void VideoStill::load() {
  if (started_ || link_.isEmpty()) return;
  started_ = true;
  fetch(link_, generation_);
}

QCoro::Task<void> VideoStill::fetch(QString link, quint64 generation) {
  QPointer<VideoStill> self(this);
  const QImage cached = co_await VideoThumbnailCache::shared().load(link);
  // The view may have gone during the wait, so self is tested before a member is read.
  if (!self || generation_ != generation) co_return;
  if (!cached.isNull()) {
    finish(cached);
    co_return;
  }
  // The service's links only: never a local file.
  if (!isWebLink(QUrl(link))) {
    finish(QImage());
    co_return;
  }
  if (running >= maxConcurrentReads) {
    waiting().append(self);
    co_return;
  }
  startRead();
}

void VideoStill::startRead() {
  holdsSlot_ = true;
  ++running;
  poster_ = new VideoPoster(this);
  connect(poster_, &VideoPoster::changed, this, [this] {
    // setUrl() below emits changed() too, before anything has been read; finished() is false then.
    if (!poster_ || !poster_->finished()) return;
    QImage still = poster_->thumbnail();
    if (!still.isNull() && (still.width() > VideoThumbnailCache::maxPixelSize.width() ||
                            still.height() > VideoThumbnailCache::maxPixelSize.height()))
      still = still.scaled(VideoThumbnailCache::maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!still.isNull()) VideoThumbnailCache::shared().set(still, link_);
    poster_->deleteLater();
    finish(still);
  });
  poster_->setUrl(QUrl(link_));
  poster_->load();
}

void VideoStill::endRead() {
  // Several paths end here, some without a slot; the flag keeps a slot from being given back
  // twice.
  if (!holdsSlot_) return;
  holdsSlot_ = false;
  --running;
  // The next waiting view takes the slot, later, outside this one's call.
  while (!waiting().isEmpty()) {
    QPointer<VideoStill> next = waiting().takeFirst();
    if (!next) continue;
    QMetaObject::invokeMethod(next.data(), [next] {
      // Tested again when the queued call runs: the view may have gone, or another may have taken
      // the slot, and then this one returns to the front and keeps its turn.
      if (!next || next->holdsSlot_ || next->finished_) return;
      if (running >= maxConcurrentReads) {
        waiting().prepend(next);
        return;
      }
      next->startRead();
    }, Qt::QueuedConnection);
    break;
  }
}

void VideoStill::finish(const QImage& image) {
  image_ = image;
  finished_ = true;
  endRead();
  Q_EMIT changed();
}

}  // namespace zorva::mediaviews
