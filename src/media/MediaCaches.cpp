#include "media/MediaCaches.h"

#include "platform/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace zorva {

namespace {
QString cacheRoot() {
  QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (root.isEmpty()) root = QDir::tempPath();
  return root;
}
}  // namespace

CacheFolder::CacheFolder(const QString& name) : path_(cacheRoot() + QLatin1Char('/') + name) { QDir().mkpath(path_); }

qint64 CacheFolder::diskCacheSize() const {
  qint64 total = 0;
  QDirIterator it(path_, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    total += it.fileInfo().size();
  }
  return total;
}

void CacheFolder::clear() const {
  QDir(path_).removeRecursively();
  QDir().mkpath(path_);
}

ImageCache::ImageCache() : folder_(QStringLiteral("ZorvaImages")) {}
ImageCache& ImageCache::shared() {
  static ImageCache cache;
  return cache;
}
void ImageCache::clearAll() {
  folder_.clear();
  logLine(QStringLiteral("🗑️ [ImageCache] Cleared all caches (memory + disk)"));
}

ImageCacheManager::ImageCacheManager() : folder_(QStringLiteral("ImageCache")) {}
ImageCacheManager& ImageCacheManager::shared() {
  static ImageCacheManager cache;
  return cache;
}

MediaFileCache::MediaFileCache() : folder_(QStringLiteral("ZorvaMedia")) {}
MediaFileCache& MediaFileCache::shared() {
  static MediaFileCache cache;
  return cache;
}
void MediaFileCache::clearAll() {
  folder_.clear();
  logLine(QStringLiteral("🗑️ [MediaFileCache] Cleared all cached media files"));
}

VideoThumbnailCache::VideoThumbnailCache() : folder_(QStringLiteral("VideoThumbnails")) {}
VideoThumbnailCache& VideoThumbnailCache::shared() {
  static VideoThumbnailCache cache;
  return cache;
}

}  // namespace zorva
