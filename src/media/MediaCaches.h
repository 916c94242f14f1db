#pragma once

#include <QString>

namespace zorva {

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

 private:
  ImageCache();
  CacheFolder folder_;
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
