#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
  throw FileError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
  const QFileInfo info(path);
  const QByteArray target = QFile::encodeName(info.absoluteFilePath());
  QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                         QStringLiteral(".XXXXXX"));
  // mkstemp creates the file as 0600; it is widened only when asked, after
  // the write and before it becomes visible under its name.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) fail(QStringLiteral("Cannot create"), path, errno);
  auto cleanup = [&](int error) {
    ::close(fd);
    ::unlink(pattern.constData());
    fail(QStringLiteral("Cannot write"), path, error);
  };
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      cleanup(errno);
    }
    written += n;
  }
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

void ensurePrivateDirectory(const QString& path) {
  if (!QDir().mkpath(path)) fail(QStringLiteral("Cannot create"), path, errno ? errno : EACCES);
  if (::chmod(QFile::encodeName(path).constData(), S_IRWXU) != 0) fail(QStringLiteral("Cannot protect"), path, errno);
}

}  // namespace zorva
