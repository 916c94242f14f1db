#include "media/MediaCaches.h"

#include "api/HttpTransfer.h"
#include "chat/ChatRecords.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSaveFile>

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
QString ImageCache::diskKey(const QUrl& url) {
  return QString::fromLatin1(QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString ImageCache::diskPath(const QUrl& url) const { return folder_.path() + QLatin1Char('/') + diskKey(url); }

void ImageCache::prefetchImages(const QList<ChatMessage>& messages) {
  QList<QUrl> urls;
  for (const ChatMessage& m : messages) {
    if (!m.content) continue;
    for (const MessageContent& part : *m.content) {
      if (part.kind != MessageContent::Kind::image) continue;
      const QUrl url(part.value);
      if (url.isValid() && !url.isRelative()) urls.append(url);
    }
  }
  if (urls.isEmpty()) return;
  logLine(QStringLiteral("📦 [ImageCache] Prefetching %1 images").arg(urls.size()));
  for (const QUrl& url : urls) {
    // Links in messages come from outside: only the web, never local files.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) continue;
    const QString key = diskKey(url);
    if (loading_.contains(key) || QFileInfo::exists(diskPath(url))) continue;
    loading_.insert(key);
    [[maybe_unused]] auto task = fetch(url);
  }
}

QCoro::Task<void> ImageCache::fetch(QUrl url) {
  if (!network_) network_ = new QNetworkAccessManager();
  const QString key = diskKey(url);
  try {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const HttpResponse response = co_await sendHttp(*network_, request, "GET", {}, TransferLimits{});
    const QImage image = QImage::fromData(response.body);
    if (!image.isNull()) {
      QSaveFile file(diskPath(url));
      if (file.open(QIODevice::WriteOnly) && image.save(&file, "JPEG", 80)) file.commit();
    }
  } catch (const std::exception& e) {
    logLine(QStringLiteral("❌ [ImageCache] Failed to load image: ") + QString::fromUtf8(e.what()));
  }
  loading_.remove(key);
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
