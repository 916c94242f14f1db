#include "platform/PrivateFiles.h"

#include "platform/FileNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorva {

namespace {

mode_t modeOf(QFileDevice::Permissions p) {
  mode_t m = 0;
  if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
  if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
  if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
  if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
  if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
  if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
  if (p & QFileDevice::ReadOther) m |= S_IROTH;
  if (p & QFileDevice::WriteOther) m |= S_IWOTH;
  if (p & QFileDevice::ExeOther) m |= S_IXOTH;
  return m;
}

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
  throw FileError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))), error);
}

}  // namespace

namespace {

// All of `size` bytes from `data` to `fd`: 0, or the errno that stopped it.
int writeWhole(int fd, const char* data, qsizetype size) {
  qsizetype written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, static_cast<size_t>(size - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += n;
  }
  return 0;
}

// A temporary sibling of `path` filled by `fill` (0, or the errno that
// stopped it), then put in its place under the name in one step.
template <typename Fill>
void replaceAtomically(const QString& path, QFileDevice::Permissions permissions, Fill fill) {
  const QFileInfo info(path);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  // The sibling's name is cut where the file's own is long, so a name the
  // folder's file system takes is never refused for the sibling's sake.
  const long nameMax = ::pathconf(QFile::encodeName(info.absolutePath()).constData(), _PC_NAME_MAX);
  QByteArray pattern = QFile::encodeName(info.absolutePath()) + '/' +
                       filenames::temporarySiblingPattern(
                           info.fileName(), nameMax > 0 ? static_cast<int>(std::min<long>(nameMax, 255)) : 255);
  // mkstemp creates the file as 0600; it is widened only when asked, after
  // the write and before it becomes visible under its name.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail(QStringLiteral("Cannot create"), path, errno);
  auto cleanup = [&](int error) {
    ::close(fd);
    ::unlink(pattern.constData());
    fail(QStringLiteral("Cannot write"), path, error);
  };
  if (const int error = fill(fd); error != 0) cleanup(error);
  if (::fchmod(fd, modeOf(permissions)) != 0) cleanup(errno);
  if (::fsync(fd) != 0) cleanup(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(pattern.constData());
    fail(QStringLiteral("Cannot write"), path, error);
  }
  if (::rename(pattern.constData(), target.constData()) != 0) {
    const int error = errno;
    ::unlink(pattern.constData());
    fail(QStringLiteral("Cannot replace"), path, error);
  }
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
  replaceAtomically(path, permissions, [&bytes](int fd) { return writeWhole(fd, bytes.constData(), bytes.size()); });
}

void copyFileAtomically(const QString& source, const QString& path, QFileDevice::Permissions permissions) {
  const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) fail(QStringLiteral("Cannot read"), source, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  replaceAtomically(path, permissions, [in](int fd) {
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
      const ssize_t n = ::read(in, chunk.data(), static_cast<size_t>(chunk.size()));
      if (n == 0) return 0;
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (const int error = writeWhole(fd, chunk.constData(), n); error != 0) return error;
    }
  });
}

void ensurePrivateDirectory(const QString& path, const QString& base) {
  // Each missing folder is made 0700 from the start (mkpath would make them
  // as the umask says, 0755 for most), so none is ever open to others.
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QStringList missing;
  for (QString at = absolute; !QFileInfo::exists(at) && at != QLatin1String("/"); at = QFileInfo(at).path())
    missing.prepend(at);
  for (const QString& folder : std::as_const(missing))
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
      fail(QStringLiteral("Cannot create"), path, errno);
  struct stat st {};
  if (::stat(QFile::encodeName(absolute).constData(), &st) != 0) fail(QStringLiteral("Cannot create"), path, errno);
  if (!S_ISDIR(st.st_mode)) fail(QStringLiteral("Cannot create"), path, ENOTDIR);
  if ((st.st_mode & 07777) != S_IRWXU && ::chmod(QFile::encodeName(absolute).constData(), S_IRWXU) != 0)
    fail(QStringLiteral("Cannot protect"), path, errno);
  if (base.isEmpty()) return;
  const QString top = QDir::cleanPath(QFileInfo(base).absoluteFilePath()) + u'/';
  if (!absolute.startsWith(top)) return;
  for (QString at = QFileInfo(absolute).path(); at.size() >= top.size(); at = QFileInfo(at).path()) {
    const QByteArray name = QFile::encodeName(at);
    if (::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 07777) != S_IRWXU &&
        ::chmod(name.constData(), S_IRWXU) != 0)
      fail(QStringLiteral("Cannot protect"), at, errno);
  }
}

bool makeFilePrivate(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
  return ::chmod(name.constData(), st.st_mode & S_IRWXU) == 0;
}

bool createPrivateFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  return errno == EEXIST;
}

QString setAsideUnreadable(const QString& path, const QStringList& sideSuffixes) {
  const QFileInfo info(path);
  QDir folder = info.absoluteDir();
  const QString stem = info.completeBaseName() + QStringLiteral(".unreadable-");
  for (const QString& earlier : folder.entryList({stem + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
    const QFileInfo found(folder.filePath(earlier));
    if (found.isDir() && !found.isSymLink())
      QDir(found.filePath()).removeRecursively();
    else
      folder.remove(earlier);
  }
  const QString aside = stem + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                        (info.suffix().isEmpty() ? QString() : u'.' + info.suffix());
  if (!folder.rename(info.fileName(), aside)) return {};
  makeFilePrivate(folder.filePath(aside));
  for (const QString& suffix : sideSuffixes) {
    if (!QFileInfo::exists(path + suffix)) continue;
    if (folder.rename(info.fileName() + suffix, aside + suffix))
      makeFilePrivate(folder.filePath(aside + suffix));
    else
      folder.remove(info.fileName() + suffix);
  }
  return aside;
}

void makeTreePrivate(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return;
  if (S_ISREG(st.st_mode)) {
    makeFilePrivate(path);
    return;
  }
  if (!S_ISDIR(st.st_mode)) return;
  if ((st.st_mode & 07777) != S_IRWXU) ::chmod(name.constData(), S_IRWXU);
  const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) makeTreePrivate(path + u'/' + entry);
}

}  // namespace zorva
