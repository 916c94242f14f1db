#include "media/CacheFolder.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>

#include <sys/stat.h>

namespace zorva {

namespace {
QString cacheRoot() {
  QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (root.isEmpty()) root = QDir::tempPath();
  return root;
}

// The app's own cache folder, once per run: an earlier version made it and
// what is in it as the umask said (0755, 0644). It is made private and, when
// it was not, everything in it too, off the caller's thread.
void makeRootPrivate() {
  const QString root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (root.isEmpty()) return;  // the temporary folder is no one's own
  static QMutex mutex;
  static QSet<QString> done;
  {
    QMutexLocker lock(&mutex);
    if (done.contains(root)) return;
    done.insert(root);
  }
  struct stat st {};
  const bool earlier = ::lstat(QFile::encodeName(root).constData(), &st) == 0 && (st.st_mode & 07777) != S_IRWXU;
  try {
    ensurePrivateDirectory(root, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
  } catch (const FileError&) {
    return;
  }
  if (earlier) QThreadPool::globalInstance()->start([root] { makeTreePrivate(root); });
}

// The user's pictures and media: the folder is theirs alone (0700), and
// the files in it are written 0600.
void makePrivate(const QString& path) {
  makeRootPrivate();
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
