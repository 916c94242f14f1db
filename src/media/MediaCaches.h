#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zorva {

struct ChatMessage;

// A folder of cached files under the user's cache folder.
class CacheFolder {
 public:
  explicit CacheFolder(const QString& name);
  const QString& path() const { return path_; }
  // Total size of the files below it; 0 when it does not exist.
  qint64 diskCacheSize() const;
  // Deletes the folder and makes it again, empty; errors are ignored.
  void clear() const;

 private:
  QString path_;
};

// The caches the storage summary measures and clears. Each keeps its files in
// its own folder; the image and media views fill them.
class ImageCache {
 public:
  static ImageCache& shared();
  qint64 diskCacheSize() const { return folder_.diskCacheSize(); }
  void clearAll();
  const CacheFolder& folder() const { return folder_; }

  // Starts loading the pictures of these messages' image parts onto disk
  // (http and https links only); returns at once.
  void prefetchImages(const QList<ChatMessage>& messages);
  // Where the picture of `url` is kept: the SHA-256 of the address, in hex.
  QString diskPath(const QUrl& url) const;
  static QString diskKey(const QUrl& url);

 private:
  ImageCache();
  QCoro::Task<void> fetch(QUrl url);
  CacheFolder folder_;
  QNetworkAccessManager* network_ = nullptr;
  QSet<QString> loading_;
};

class ImageCacheManager {
 public:
  static ImageCacheManager& shared();
  qint64 diskCacheSize() const { return folder_.diskCacheSize(); }
  void clearAll() { folder_.clear(); }
  const CacheFolder& folder() const { return folder_; }

 private:
  ImageCacheManager();
  CacheFolder folder_;
};

class MediaFileCache {
 public:
  static MediaFileCache& shared();
  qint64 diskCacheSize() const { return folder_.diskCacheSize(); }
  void clearAll();
  const CacheFolder& folder() const { return folder_; }

 private:
  MediaFileCache();
  CacheFolder folder_;
};

class VideoThumbnailCache {
 public:
  static VideoThumbnailCache& shared();
  qint64 diskCacheSize() const { return folder_.diskCacheSize(); }
  void clearAll() { folder_.clear(); }
  const CacheFolder& folder() const { return folder_; }

 private:
  VideoThumbnailCache();
  CacheFolder folder_;
};

}  // namespace zorva
