#include "platform/PrivateFiles.h"

#include "platform/FileNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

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

namespace {

// Each folder missing on the way to `absolute` made 0700 from the start
// (mkpath would make them as the umask says, 0755 for most), so none is
// ever open to others: 0, or the errno that stopped it.
int createMissingFolders(const QString& absolute) {
  QStringList missing;
  for (QString at = absolute; !QFileInfo::exists(at) && at != QLatin1String("/"); at = QFileInfo(at).path())
    missing.prepend(at);
  for (const QString& folder : std::as_const(missing))
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST) return errno;
  return 0;
}

}  // namespace

bool makePrivatePath(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (const int error = createMissingFolders(absolute); error != 0) {
    errno = error;
    return false;
  }
  struct stat st {};
  if (::stat(QFile::encodeName(absolute).constData(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

void ensurePrivateDirectory(const QString& path, const QString& base) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (const int error = createMissingFolders(absolute); error != 0) fail(QStringLiteral("Cannot create"), path, error);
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

namespace {

// Owner-only, as a kept copy should be: a file 0600, a folder 0700 (what
// is inside is then out of others' reach too). A link is left alone.
void makeKeptCopyPrivate(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(name.constData(), &st) != 0) return;
  if (S_ISDIR(st.st_mode) && (st.st_mode & 07777) != S_IRWXU) ::chmod(name.constData(), S_IRWXU);
  else if (S_ISREG(st.st_mode)) makeFilePrivate(path);
}

void removeKeptCopy(const QDir& folder, const QString& name) {
  const QFileInfo found(folder.filePath(name));
  if (found.isDir() && !found.isSymLink())
    QDir(found.filePath()).removeRecursively();
  else
    QFile::remove(found.filePath());
}

}  // namespace

SetAside setAsideUnreadable(const QString& path, const QStringList& sideSuffixes) {
  const QFileInfo info(path);
  const QDir folder = info.absoluteDir();
  const QString stem = info.completeBaseName() + QStringLiteral(".unreadable-");
  const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  // The copies kept before, by their time and number (names of this form
  // only: anything else by a similar name is the user's), with their side files.
  QStringList sides{QString()};
  for (const QString& suffix : sideSuffixes) sides << QRegularExpression::escape(suffix);
  const QString alternatives = sides.join(u'|');
  const QRegularExpression kept(u'^' + QRegularExpression::escape(stem) + QStringLiteral("(\\d{8}-\\d{6})(?:-(\\d+))?") +
                                QRegularExpression::escape(extension) + QStringLiteral("(") + alternatives + QStringLiteral(")$"));
  QMap<QPair<QString, int>, QStringList> earlier;  // oldest first
  for (const QString& name : folder.entryList({stem + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch match = kept.match(name);
    if (match.hasMatch()) earlier[{match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()}] << name;
  }
  const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  int number = 1;
  while (earlier.contains({time, number})) ++number;
  const QString aside = stem + time + (number > 1 ? u'-' + QString::number(number) : QString()) + extension;
  if (QFileInfo::exists(folder.filePath(aside)) || !QDir(folder).rename(info.fileName(), aside)) return {};
  makeKeptCopyPrivate(folder.filePath(aside));
  for (const QString& suffix : sideSuffixes) {
    if (!QFileInfo::exists(path + suffix)) continue;
    if (QDir(folder).rename(info.fileName() + suffix, aside + suffix))
      makeKeptCopyPrivate(folder.filePath(aside + suffix));
    else
      QFile::remove(path + suffix);
  }
  SetAside out{aside, {}};
  // This one and the newest before it stay.
  while (earlier.size() > keptUnreadableCopies - 1) {
    const auto oldest = earlier.begin();
    for (const QString& name : std::as_const(oldest.value())) {
      removeKeptCopy(folder, name);
      if (kept.match(name).captured(3).isEmpty()) out.removed << name;
    }
    earlier.erase(oldest);
  }
  return out;
}

QList<SetAside> setAsideWhatBlocksFolder(const QString& path, const QString& base) {
  QList<SetAside> out;
  if (base.isEmpty()) return out;
  const QString top = QDir::cleanPath(QFileInfo(base).absoluteFilePath()) + u'/';
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (!absolute.startsWith(top)) return out;
  const QStringList parts = absolute.mid(top.size()).split(u'/', Qt::SkipEmptyParts);
  QString at = top.chopped(1);
  for (const QString& part : parts) {
    at += u'/' + part;
    const QFileInfo found(at);
    // A link to a folder is a folder here; a folder missing is made later.
    if (found.isDir() || (!found.exists() && !found.isSymLink())) continue;
    const SetAside aside = setAsideUnreadable(at);
    out << aside;
    if (aside.name.isEmpty()) break;  // nothing below it can be made either
  }
  return out;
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
