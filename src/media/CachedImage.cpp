/*
 * Feeds one picture to a view as a small state machine: url_ and generation_ say which picture is
 * meant, and image_, isLoading_ and failed_ say how far it has come. load() takes a memory hit
 * straight to show(), else goes through fetch(), which awaits the store and then hands over to
 * show() for scaling. Both coroutines carry the generation they were started with and stop without
 * touching any state once it is out of date.
 */
#include "media/CachedImage.h"

#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "platform/Background.h"

#include <QPointer>

namespace zorva {

void CachedImage::setUrl(const QUrl& url) {
  if (url_ == url) return;
  url_ = url;
  // Outdates every fetch() and show() still suspended for the earlier link, which is why
  // isLoading_ can be cleared here without waiting for them.
  ++generation_;
  image_ = QImage();
  isLoading_ = false;
  failed_ = false;
  Q_EMIT urlChanged();
  Q_EMIT stateChanged();
  if (wanted_) load();
}

void CachedImage::setStore(Store store) {
  if (store_ == store) return;
  store_ = store;
  Q_EMIT urlChanged();
}

void CachedImage::setAllowLocalFile(bool allow) {
  if (allowLocalFile_ == allow) return;
  allowLocalFile_ = allow;
  Q_EMIT urlChanged();
}

void CachedImage::setMaxPixelSize(const QSize& size) {
  if (maxPixelSize_ == size) return;
  maxPixelSize_ = size;
  Q_EMIT urlChanged();
}

ImageStore& CachedImage::storeObject() const {
  switch (store_) {
    case Store::Gallery:
      return ImageCacheManager::shared().store();
    case Store::Web:
      return WebImageCache::shared().store();
    case Store::Chat:
      break;
  }
  return ImageCache::shared().store();
}

QImage CachedImage::largestImage() const {
  if (url_.isEmpty()) return image_;
  const QImage held = storeObject().memoryImage(url_);
  return held.isNull() ? image_ : held;
}

void CachedImage::load() {
  wanted_ = true;
  if (url_.isEmpty() || !image_.isNull() || isLoading_) return;
  if (QImage hit = storeObject().memoryImage(url_); !hit.isNull()) {
    failed_ = false;
    // The task starts running at once, so a hit within the bound is in image_ before load()
    // returns.
    show(hit, generation_);
    return;
  }
  isLoading_ = true;
  Q_EMIT stateChanged();
  fetch(url_, generation_);
}

QCoro::Task<void> CachedImage::fetch(QUrl url, quint64 generation) {
  QPointer<CachedImage> self(this);
  const bool local = allowLocalFile_;
  const QImage image = co_await storeObject().load(url, local);
  // self is tested first, because reading generation_ on a destroyed object would be invalid.
  // isLoading_ is left alone, since it now belongs to the newer link.
  if (!self || generation != generation_) co_return;
  if (image.isNull()) {
    isLoading_ = false;
    failed_ = true;
    Q_EMIT stateChanged();
    co_return;
  }
  co_await show(image, generation);
}

QCoro::Task<void> CachedImage::show(QImage image, quint64 generation) {
  QPointer<CachedImage> self(this);
  const QSize bound = maxPixelSize_;
  // With a bound of 400x300, a 1600x900 picture becomes 400x225; a 300x200 one skips the scaling.
  if (!bound.isEmpty() && (image.width() > bound.width() || image.height() > bound.height())) {
    // The view keeps no more than it shows; scaling runs off the window's thread.
    isLoading_ = true;
    auto scale = [image, bound] { return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation); };
    image = co_await runInBackground(std::move(scale));
    if (!self || generation != generation_) co_return;
  }
  isLoading_ = false;
  image_ = image;
  failed_ = false;
  Q_EMIT stateChanged();
}

}  // namespace zorva
