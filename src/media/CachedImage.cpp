#include "media/CachedImage.h"

#include "media/ImageStore.h"

#include <QPointer>

namespace zorva {

void CachedImage::setUrl(const QUrl& url) {
  if (url_ == url) return;
  url_ = url;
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

void CachedImage::load() {
  wanted_ = true;
  if (url_.isEmpty() || !image_.isNull()) return;
  ImageStore& s = store_ == Store::chat ? ImageCache::shared().store() : ImageCacheManager::shared().store();
  if (QImage hit = s.memoryImage(url_); !hit.isNull()) {
    image_ = hit;
    failed_ = false;
    Q_EMIT stateChanged();
    return;
  }
  if (isLoading_) return;
  isLoading_ = true;
  Q_EMIT stateChanged();
  fetch(url_, generation_);
}

QCoro::Task<void> CachedImage::fetch(QUrl url, quint64 generation) {
  QPointer<CachedImage> self(this);
  ImageStore& s = store_ == Store::chat ? ImageCache::shared().store() : ImageCacheManager::shared().store();
  const bool local = allowLocalFile_;
  const QImage image = co_await s.load(url, local);
  if (!self || generation != generation_) co_return;
  isLoading_ = false;
  if (image.isNull()) {
    failed_ = true;
  } else {
    image_ = image;
    failed_ = false;
  }
  Q_EMIT stateChanged();
}

}  // namespace zorva
