#include "media/CacheFolder.h"

#include "platform/PrivateFiles.h"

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

// The user's pictures and media: the folder is theirs alone (0700), and
// the files in it are written 0600.
void makePrivate(const QString& path) {
  try {
    ensurePrivateDirectory(path);
  } catch (const FileError&) {
    // Writes into a folder that could not be made fail on their own, and the
    // memory tier still works.
  }
}
}  // namespace

CacheFolder::CacheFolder(const QString& name) : path_(cacheRoot() + QLatin1Char('/') + name) { makePrivate(path_); }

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
  makePrivate(path_);
}

}  // namespace zorva
