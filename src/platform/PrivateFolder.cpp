/*
 * Makes or tightens a folder for its owner alone, and replaces files whole through QSaveFile;
 * failures come back as return values, not exceptions.
 */
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

namespace zorva {

std::optional<QString> privateFolder(const QString& path) {
  if (path.isEmpty() || !QDir().mkpath(path)) return std::nullopt;
  struct stat st {};
  // lstat looks at the last name itself, so a link fails the folder test.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return std::nullopt;
  if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return std::nullopt;
  return path;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  // Narrowed while still empty, before the bytes go in.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  if (file.write(bytes) != bytes.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace zorva
