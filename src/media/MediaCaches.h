#pragma once

#include "media/CacheFolder.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace zorva {

class ImageMemoryCache;
class ImageStore;
class StreamBuffer;

// The chat's pictures: image parts of answers, the user's attachments and the
// full-window viewer. Disk files are named by the SHA-256 of the link, in hex.
class ImageCache {
 public:
  static ImageCache& shared();
  ~ImageCache();
  qint64 diskCacheSize() const { return folder().diskCacheSize(); }
  void clearAll();
  const CacheFolder& folder() const;
  ImageStore& store() { return *store_; }

  // The picture of `url`, or a null image (see ImageStore::load).
  QCoro::Task<QImage> load(QUrl url, bool allowLocalFile = false);
  void set(const QImage& image, const QUrl& url);
  QImage memoryImage(const QUrl& url);
  // Starts loading these pictures (http and https links only; others are
  // passed over); returns at once.
  void prefetchImages(const QList<QUrl>& urls);
  QString diskPath(const QUrl& url) const;
  static QString diskKey(const QUrl& url);

 private:
  ImageCache();
  QCoro::Task<void> loadAndDrop(QUrl url);
  std::unique_ptr<ImageStore> store_;
};

// The media section's small pictures (tiles, strips, covers): a store of its
// own with browser-like request headers; it never shares an entry with
// ImageCache.
class ImageCacheManager {
 public:
  static ImageCacheManager& shared();
  ~ImageCacheManager();
  qint64 diskCacheSize() const { return folder().diskCacheSize(); }
  void clearAll();
  const CacheFolder& folder() const;
  ImageStore& store() { return *store_; }

  // Starts loads of the strings that are web links; returns at once.
  void preload(const QStringList& urls);
  QCoro::Task<QImage> load(QUrl url);
  // "<sha-256 hex>.jpg": unlike a cut-off encoding of the link, two links never share a file.
  static QString fileName(const QUrl& url);
  // The origin of the service's web site, sent as "Referer".
  static QString refererOrigin();

 private:
  ImageCacheManager();
  QCoro::Task<void> loadAndDrop(QUrl url);
  std::unique_ptr<ImageStore> store_;
};

// The small pictures of web searches (site icons, found images' thumbnails):
// memory only, small, and apart from the chat's pictures, so a page of
// search results neither pushes answers' pictures out nor fills the disk.
class WebImageCache {
 public:
  static constexpr int countLimit = 300;
  static constexpr qint64 costLimit = 24LL * 1024 * 1024;
  static constexpr QSize maxPixelSize{512, 512};
  static constexpr qint64 maxBytes = 8LL * 1024 * 1024;
  static WebImageCache& shared();
  ~WebImageCache();
  ImageStore& store() { return *store_; }

 private:
  WebImageCache();
  std::unique_ptr<ImageStore> store_;
};

// Local copies of video and audio files, so players open a file on disk.
class MediaFileCache {
 public:
  // A longer file is not kept (it is held in memory until written).
  static constexpr qint64 maxFileBytes = 512LL * 1024 * 1024;
  static MediaFileCache& shared();
  ~MediaFileCache();
  qint64 diskCacheSize() const { return folder_.diskCacheSize(); }
  void clearAll();
  const CacheFolder& folder() const { return folder_; }

  // The local copy of `url` when one exists, else an empty string.
  QString cachedFilePath(const QUrl& url) const;
  // Downloads `url` (http or https only; 2xx replies only) once, and returns
  // its local path, or an empty string.
  QCoro::Task<QString> cacheFile(QUrl url);
  // The bytes of `url` as its download brings them (started when none is in
  // flight), for a player that starts before the file is whole; null for a
  // link that is not http(s). The file is written once all is in.
  std::shared_ptr<StreamBuffer> stream(const QUrl& url);
  // How long a download may stand still (tests shorten it).
  void setIdleLimit(std::chrono::milliseconds idle) { idleLimit_ = idle; }
  // "<sha-256 hex>.<extension of the path, else mp3>".
  QString diskPath(const QUrl& url) const;
  int downloadsInFlight() const { return static_cast<int>(inFlight_.size()); }

 private:
  MediaFileCache();
  QObject* begin(const QUrl& url, const QString& path);
  QCoro::Task<void> finishDownload(QObject* flight, QUrl url, QString path);
  CacheFolder folder_;
  std::chrono::milliseconds idleLimit_{30000};
  QNetworkAccessManager* network_ = nullptr;
  QHash<QString, QPointer<QObject>> inFlight_;
};

// Stills of the user's videos for the media grid: a memory tier and a folder
// of JPEG files, keyed by the video's link. File names are the SHA-256 of the
// whole link, so links that share a long beginning never share a still. The
// disk is read, decoded and written on worker threads, never the window's.
class VideoThumbnailCache {
 public:
  static constexpr int countLimit = 50;
  static constexpr qint64 costLimit = 50LL * 1024 * 1024;
  // A still is never larger than this (ratio kept).
  static constexpr QSize maxPixelSize{300, 300};

  static VideoThumbnailCache& shared();
  // A cache over its own folder under the cache folder (tests).
  explicit VideoThumbnailCache(const QString& folderName);
  ~VideoThumbnailCache();
  qint64 diskCacheSize() const { return folder_.diskCacheSize(); }
  void clearAll();
  const CacheFolder& folder() const { return folder_; }

  // "<sha-256 hex of the link's UTF-8>.jpg".
  static QString fileName(const QString& key);
  QString diskPath(const QString& key) const { return folder_.path() + QLatin1Char('/') + fileName(key); }
  // The memory tier's still of `key` (null when not held).
  QImage memoryImage(const QString& key);
  // The still of `key` from memory, else from disk (read and decoded on a
  // worker, then kept in memory); null when there is none.
  QCoro::Task<QImage> load(QString key);
  // Keeps `image` in memory at once and writes it to disk in the background.
  void set(const QImage& image, const QString& key);
  // Disk writes started and not yet finished (tests wait for them).
  int pendingWrites() const { return *pendingWrites_; }
  int memoryCount() const;

 private:
  CacheFolder folder_;
  std::unique_ptr<ImageMemoryCache> memory_;
  std::shared_ptr<int> pendingWrites_ = std::make_shared<int>(0);
};

}  // namespace zorva
