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

}  // namespace zorva
