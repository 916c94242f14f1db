/*
 * Keeps private copies of attachments in one folder and removes them again. Each operation on that
 * folder first calls directory(), which creates and checks it anew, so a folder that has become
 * unusable stops the operation instead of being used. New files come from copyFile or writeData
 * under a path from uniquePath; discard hands the removal to a pool thread, where removeStaged
 * decides whether the path may go.
 */
#include "chatviewmodel/AttachmentStaging.h"

#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace zorva::staging {

namespace {
constexpr QFileDevice::Permissions privateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A copy is named "<uuid>-<name>": the name gets what the prefix leaves.
constexpr int prefixBytes = 36 + 1;

// The fresh UUID keeps two attachments both called "photo.png" apart, so neither caller has to
// look for a free name first.
QString uniquePath(const QString& dir, const QString& displayName) {
  return dir + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('-') +
         safeFileName(displayName);
}
}  // namespace

QString safeFileName(const QString& displayName) {
  return filenames::fittedName(filenames::safeName(displayName, QStringLiteral("file")),
                               filenames::maxNameBytes - prefixBytes);
}

std::optional<QString> directory() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  if (base.isEmpty()) return std::nullopt;
  const QString dir = base + QStringLiteral("/attachments");
  try {
    // Its parents too: the app's data folders are the owner's alone.
    ensurePrivateDirectory(QFileInfo(dir).absolutePath(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  } catch (const FileError&) {
    // The exception ends here, so callers see one kind of failure, an empty result, whichever step
    // went wrong.
    return std::nullopt;
  }
  if (!makePrivatePath(dir)) return std::nullopt;
  // Refuse a folder that is a link or someone else's: it would not be private.
  struct stat st {};
  // lstat describes the link itself where stat would follow it, so a link to a directory fails the
  // S_ISDIR test. The owner is compared with the effective user, the one file access is checked
  // against.
  if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return std::nullopt;
  if (!QFile::setPermissions(dir, privateFolder)) return std::nullopt;
  return dir;
}

std::optional<QString> copyFile(const QString& sourcePath, const QString& displayName) {
  const auto dir = directory();
  if (!dir) return std::nullopt;
  const QString target = uniquePath(*dir, displayName);
  // QFile::copy never overwrites, and the target name is new: the source
  // cannot be the target, so nothing of the user's is removed.
  if (!QFile::copy(sourcePath, target)) {
    logLine(u"❌ [ChatViewModel] Could not copy attachment %1", safeFileName(displayName));
    return std::nullopt;
  }
  // QFile::copy gives the copy the source's permissions, so a 0644 original would leave a 0644
  // copy without this step.
  QFile::setPermissions(target, privateFile);
  return target;
}

bool removeStaged(const QString& path) {
  if (path.isEmpty()) return false;
  const auto dir = directory();
  if (!dir) return false;
  // Only the direct parent is compared: a file in a subfolder of the staging folder has another
  // parent and is left alone. The link test is needed as well, because isFile() follows links and
  // would accept one that points to a file.
  const QFileInfo info(path);
  // The copy's own folder, compared without following a link in its name.
  if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(*dir) || info.isSymLink() || !info.isFile())
    return false;
  return QFile::remove(info.absoluteFilePath());
}

std::optional<QString> stagedFile(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const std::optional<QString> dir = directory();
  if (!dir) return std::nullopt;
  // canonicalFilePath resolves links and ".." and is empty for a missing file, so a link placed in
  // the folder but pointing elsewhere is judged by its target. The slash added to the root keeps a
  // sibling such as "attachments-old" from matching. Files in subfolders do pass here, unlike in
  // removeStaged.
  const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
  const QString root = QFileInfo(*dir).canonicalFilePath();
  if (file.isEmpty() || root.isEmpty() || !file.startsWith(root + QLatin1Char('/'))) return std::nullopt;
  return file;
}

void discard(const QString& pathOrFileUrl) {
  const QUrl url(pathOrFileUrl);
  // A plain path has no file scheme, so it is used as it stands. Relative paths are dropped below,
  // since they would depend on the working directory.
  const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrFileUrl;
  if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return;
  // The path is captured by value because the task may run after this call has returned.
  QThreadPool::globalInstance()->start([path] { removeStaged(path); });
}

int removeLeftovers() {
  const auto dir = directory();
  if (!dir) return 0;
  int removed = 0;
  // System also lists broken links, which Files alone would miss. Removing a link deletes the
  // link, not its target, and subfolders stay. Entries are not checked for age or use, so a call
  // after staging has begun would delete live copies.
  const QFileInfoList entries = QDir(*dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries)
    if (QFile::remove(entry.absoluteFilePath())) ++removed;
  if (removed > 0) logLine(u"🧹 [ChatViewModel] Removed %1 attachment copies left from an earlier run", removed);
  return removed;
}

std::optional<QString> writeData(const QByteArray& bytes, const QString& displayName) {
  const auto dir = directory();
  if (!dir) return std::nullopt;
  const QString target = uniquePath(*dir, displayName);
  QFile file(target);
  // NewOnly makes the open fail if the name already exists, so no file is overwritten.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::nullopt;
  file.setPermissions(privateFile);
  // After a short write the partial file is removed, so no path to truncated data is returned.
  if (file.write(bytes) != bytes.size()) {
    file.remove();
    return std::nullopt;
  }
  return target;
}

}  // namespace zorva::staging
