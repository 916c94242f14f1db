#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <stdexcept>

namespace zorva {

// A file-system failure with the path and the system's reason, for callers
// that report it to the user as "… : <description>".
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& description)
      : std::runtime_error(description.toStdString()), description_(description) {}
  const QString& description() const { return description_; }

 private:
  QString description_;
};

// Replaces `path` with `bytes` in one step: a reader sees the old file or the
// new one, never a part. The new file is created with `permissions` from the
// start, so a secret in it is never readable by others, not even briefly.
// Throws FileError.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);

// Owner-only permissions: for files that hold a secret.
inline constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates `path` (and missing parents) and makes it reachable by its owner
// only (0700), also when it already existed. Throws FileError.
void ensurePrivateDirectory(const QString& path);

}  // namespace zorva
