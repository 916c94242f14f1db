/*
 * Keeps pictures, video stills and media files fetched by link in memory or on disk. The three
 * picture caches configure an ImageStore and pass calls on to it. MediaFileCache runs its own
 * downloads: begin registers one under its target path, the bytes flow through a StreamBuffer that
 * players may read early, and finishDownload writes the file, removes the entry and wakes the
 * waiting cacheFile calls. VideoThumbnailCache pairs a memory tier with JPEG files handled on
 * workers.
 */
#include "media/MediaCaches.h"

#include "api/APIClient.h"
#include "api/HttpTransfer.h"
#include "media/ImageStore.h"
#include "media/MediaStream.h"
#include "platform/Background.h"
#include "platform/PrivateFiles.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <qcoro/qcorosignal.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace zorva {

namespace {
// Hashes the fully percent-encoded form, so a letter gives the same name whether it was typed raw
// or already encoded. The result is 64 hex digits whatever the link's length.
QString sha256Hex(const QUrl& url) {
  return QString::fromLatin1(
      QCryptographicHash::hash(url.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// One download of the media file cache: its bytes stream into a buffer that
// a player can read while it fills; the file is written once all is in.
class Download : public QObject {
  Q_OBJECT
 public:
  MediaDownload* transfer = nullptr;
  std::shared_ptr<StreamBuffer> buffer;
  QString result;
  // Set just before done() is emitted. The signal comes once, so cacheFile tests this flag first;
  // a caller that began waiting afterwards would never wake.
  bool finished = false;
 Q_SIGNALS:
  void done();
};
}  // namespace

// ---- ImageCache ----

ImageCache::ImageCache() {
  ImageStore::Options o;
  o.folderName = QStringLiteral("ZorvaImages");
  o.fileName = &ImageCache::diskKey;
  o.diskJpegQuality = 80;
  o.requireSuccessStatus = false;
  o.logName = QStringLiteral("ImageCache");
  store_ = std::make_unique<ImageStore>(std::move(o));
}
// Defined here rather than in the header because unique_ptr needs the complete ImageStore type to
// delete it.
ImageCache::~ImageCache() = default;
ImageCache& ImageCache::shared() {
  static ImageCache cache;
  return cache;
}
const CacheFolder& ImageCache::folder() const { return store_->folder(); }
QString ImageCache::diskKey(const QUrl& url) { return sha256Hex(url); }
QString ImageCache::diskPath(const QUrl& url) const { return store_->diskPath(url); }
QCoro::Task<QImage> ImageCache::load(QUrl url, bool allowLocalFile) { return store_->load(url, allowLocalFile); }
void ImageCache::set(const QImage& image, const QUrl& url) { store_->set(image, url); }
QImage ImageCache::memoryImage(const QUrl& url) { return store_->memoryImage(url); }

void ImageCache::prefetchImages(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  logLine(u"📦 [ImageCache] Prefetching %1 images", urls.size());
  for (const QUrl& url : urls) {
    // Links in messages come from outside: only the web, never local files.
    if (!isWebLink(url)) continue;
    if (!store_->memoryImage(url).isNull()) continue;
    loadAndDrop(url);
  }
}

// The url is taken by value because the coroutine can outlive the caller's list: prefetchImages
// drops the returned task and the load runs on without it.
QCoro::Task<void> ImageCache::loadAndDrop(QUrl url) { co_await store_->load(url); }

void ImageCache::clearAll() {
  store_->clearAll();
  logLine(QStringLiteral("🗑️ [ImageCache] Cleared all caches (memory + disk)"));
}

// ---- ImageCacheManager ----

QString ImageCacheManager::refererOrigin() {
  // Keeps just the host of the API base URL and puts https in front, so the base's own scheme,
  // port and path are lost. A base without a host gives an empty string, and the constructor then
  // leaves the Referer header out.
  const QUrl base(APIClient::shared().baseURL());
  return base.host().isEmpty() ? QString() : QStringLiteral("https://") + base.host();
}

ImageCacheManager::ImageCacheManager() {
  ImageStore::Options o;
  o.folderName = QStringLiteral("ImageCache");
  o.fileName = &ImageCacheManager::fileName;
  o.diskJpegQuality = 85;
  o.requireSuccessStatus = true;
  o.headers = {{"User-Agent",
                "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                "Mobile/15E148"}};
  if (const QString referer = refererOrigin(); !referer.isEmpty()) o.headers.append({"Referer", referer.toUtf8()});
  o.logName = QStringLiteral("ImageCacheManager");
  store_ = std::make_unique<ImageStore>(std::move(o));
  logLine(u"🖼️ [ImageCacheManager] Initialized with disk cache at: %1", store_->folder().path());
}
ImageCacheManager::~ImageCacheManager() = default;
ImageCacheManager& ImageCacheManager::shared() {
  static ImageCacheManager cache;
  return cache;
}
const CacheFolder& ImageCacheManager::folder() const { return store_->folder(); }
QString ImageCacheManager::fileName(const QUrl& url) { return sha256Hex(url) + QStringLiteral(".jpg"); }
void ImageCacheManager::clearAll() { store_->clearAll(); }
QCoro::Task<QImage> ImageCacheManager::load(QUrl url) { return store_->load(url); }

void ImageCacheManager::preload(const QStringList& urls) {
  for (const QString& text : urls) {
    const QUrl url(text);
    if (!isWebLink(url)) continue;
    if (!store_->memoryImage(url).isNull()) continue;
    loadAndDrop(url);
  }
}

QCoro::Task<void> ImageCacheManager::loadAndDrop(QUrl url) { co_await store_->load(url); }

// ---- WebImageCache ----

WebImageCache::WebImageCache() {
  ImageStore::Options o;
  o.folderName = QStringLiteral("ZorvaImages");  // unused: no disk tier
  o.fileName = [](const QUrl& url) { return sha256Hex(url); };
  o.diskTier = false;
  // As before: a favicon service's "not found" picture is still a picture.
  o.requireSuccessStatus = false;
  o.limits = TransferLimits{std::chrono::milliseconds(20000), std::chrono::milliseconds(0), maxBytes};
  o.maxPixelSize = maxPixelSize;
  o.countLimit = countLimit;
  o.costLimit = costLimit;
  o.logName = QStringLiteral("WebImageCache");
  store_ = std::make_unique<ImageStore>(std::move(o));
}
WebImageCache::~WebImageCache() = default;
WebImageCache& WebImageCache::shared() {
  static WebImageCache cache;
  return cache;
}

// ---- MediaFileCache ----

MediaFileCache::MediaFileCache() : folder_(QStringLiteral("ZorvaMedia")) {}
MediaFileCache::~MediaFileCache() { delete network_; }
MediaFileCache& MediaFileCache::shared() {
  static MediaFileCache cache;
  return cache;
}
void MediaFileCache::clearAll() {
  folder_.clear();
  logLine(QStringLiteral("🗑️ [MediaFileCache] Cleared all cached media files"));
}

// The extension comes from the path without the query: a path ending in clip.mp4 gives the hash
// plus .mp4, one ending in plain stream gives the hash plus .mp3. The query still counts in the
// hash, so links differing only there get separate files.
QString MediaFileCache::diskPath(const QUrl& url) const {
  QString extension = QFileInfo(url.path()).suffix();
  if (extension.isEmpty()) extension = QStringLiteral("mp3");
  return folder_.path() + QLatin1Char('/') + sha256Hex(url) + QLatin1Char('.') + extension;
}

QString MediaFileCache::cachedFilePath(const QUrl& url) const {
  const QString path = diskPath(url);
  return QFileInfo(path).isFile() ? path : QString();
}

QCoro::Task<QString> MediaFileCache::cacheFile(QUrl url) {
  const QString path = diskPath(url);
  if (QFileInfo(path).isFile()) co_return path;
  if (!isWebLink(url)) co_return QString();
  QPointer<QObject> flight;
  if (auto it = inFlight_.find(path); it != inFlight_.end() && *it) {
    flight = *it;
  } else {
    flight = begin(url, path);
  }
  auto* d = static_cast<Download*>(flight.data());
  if (!d->finished) co_await qCoro(d, &Download::done);
  // The download has written its file, or failed; the disk says which.
  co_return QFileInfo(path).isFile() ? path : QString();
}

std::shared_ptr<StreamBuffer> MediaFileCache::stream(const QUrl& url) {
  if (!isWebLink(url)) return nullptr;
  const QString path = diskPath(url);
  if (auto it = inFlight_.find(path); it != inFlight_.end() && *it) return static_cast<Download*>(it->data())->buffer;
  return static_cast<Download*>(begin(url, path))->buffer;
}

// Look-up and registration are one step: two callers never download twice.
QObject* MediaFileCache::begin(const QUrl& url, const QString& path) {
  if (!network_) network_ = new QNetworkAccessManager();
  auto* d = new Download;
  // A long video arriving slowly is still had; only a stalled one is dropped.
  MediaDownload::Options options;
  options.idle = idleLimit_;
  options.maxBytes = maxFileBytes;
  d->transfer = new MediaDownload(*network_, url, options, d);
  d->buffer = d->transfer->buffer();
  // Entered before finishDownload is called, since that coroutine starts at once and removes the
  // entry when it ends; the other order could leave a finished download registered.
  inFlight_.insert(path, d);
  finishDownload(d, url, path);
  return d;
}

QCoro::Task<void> MediaFileCache::finishDownload(QObject* flight, QUrl url, QString path) {
  // The Download may be deleted during either wait below, so this pointer is tested after a wait
  // before it is used again.
  QPointer<Download> d(static_cast<Download*>(flight));
  // A transfer that has already ended will not emit finished again, so waiting is right only while
  // the buffer is still receiving.
  if (d->buffer->state() == StreamBuffer::State::receiving) co_await qCoro(d->transfer, &MediaDownload::finished);
  if (!d) co_return;
  QString result;
  if (d->buffer->state() == StreamBuffer::State::complete) {
    // QByteArray shares its data, so neither this nor the lambda's copy duplicates a body that may
    // be hundreds of megabytes.
    const QByteArray body = d->buffer->bytes();
    auto write = [path, body] { writeFileAtomically(path, body, ownerOnlyFile); };
    try {
      co_await runInBackground(std::move(write));
      result = path;
    } catch (const FileError& e) {
      logLine(u"⚠️ [MediaFileCache] Failed to cache %1: %2", url.fileName(), e.description());
    }
  } else if (d->transfer->status() < 200 || d->transfer->status() > 299) {
    // A reply outside 2xx leaves no file and no line; a broken transfer is told.
    if (d->transfer->status() == 0)
      logLine(u"⚠️ [MediaFileCache] Failed to cache %1: %2", url.fileName(), d->transfer->errorText());
  } else {
    logLine(u"⚠️ [MediaFileCache] Failed to cache %1: %2", url.fileName(), d->transfer->errorText());
  }
  // Order matters: the file is on disk before the entry goes, and the entry goes before done() is
  // emitted. A cacheFile call therefore finds either the running download or its file, and after a
  // failure a woken waiter can start afresh.
  inFlight_.remove(path);
  if (!d) co_return;
  d->result = result;
  d->finished = true;
  Q_EMIT d->done();
  // Deferred, because coroutines woken by done() and the call in begin may still hold the raw
  // pointer.
  d->deleteLater();
}

VideoThumbnailCache::VideoThumbnailCache(const QString& folderName)
    : folder_(folderName), memory_(std::make_unique<ImageMemoryCache>(countLimit, costLimit)) {}

VideoThumbnailCache::~VideoThumbnailCache() = default;

VideoThumbnailCache& VideoThumbnailCache::shared() {
  static VideoThumbnailCache cache(QStringLiteral("VideoThumbnails"));
  return cache;
}

QString VideoThumbnailCache::fileName(const QString& key) {
  return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
         QStringLiteral(".jpg");
}

QImage VideoThumbnailCache::memoryImage(const QString& key) { return memory_->object(fileName(key)); }

int VideoThumbnailCache::memoryCount() const { return memory_->count(); }

void VideoThumbnailCache::clearAll() {
  memory_->clear();
  folder_.clear();
}

QCoro::Task<QImage> VideoThumbnailCache::load(QString key) {
  const QString name = fileName(key);
  if (QImage hit = memory_->object(name); !hit.isNull()) co_return hit;
  const QString path = folder_.path() + QLatin1Char('/') + name;
  auto read = [path]() -> QImage {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A still is small; anything larger on disk is not one of ours.
    if (file.size() > 4LL * 1024 * 1024) return {};
    return decodeImage(file.readAll(), maxPixelSize);
  };
  QImage image = co_await runInBackground(std::move(read));
  // Runs after the wait, so the cache must outlive the load. A missing, oversized or undecodable
  // file gives a null image, which is not remembered: the next load reads the disk again.
  if (!image.isNull()) memory_->insert(name, image, imageCost(image));
  co_return image;
}

void VideoThumbnailCache::set(const QImage& image, const QString& key) {
  if (image.isNull()) return;
  const QString name = fileName(key);
  memory_->insert(name, image, imageCost(image));
  const QString path = folder_.path() + QLatin1Char('/') + name;
  // The counter is shared so that a write still running when the cache is destroyed has something
  // to count down.
  std::shared_ptr<int> pending = pendingWrites_;
  ++*pending;
  auto write = [image, path] {
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", 80)) return;
    try {
      writeFileAtomically(path, data, ownerOnlyFile);
    } catch (const FileError&) {
      // The memory tier still holds the still; the disk copy is a bonus.
    }
  };
  // The lambda captures nothing and takes its state as parameters, which are kept in the coroutine
  // frame. Captures would live in the temporary lambda, which is gone at the end of this statement
  // while the write is still pending.
  [](auto write, std::shared_ptr<int> pending) -> QCoro::Task<void> {
    co_await runInBackground(std::move(write));
    --*pending;
  }(std::move(write), pending);
}

}  // namespace zorva

#include "MediaCaches.moc"
