#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zorva {

// A folder only this user can enter (mode 0700), made on first use. A path
// that is a link or belongs to someone else is refused: it would not be private.
std::optional<QString> privateFolder(const QString& path);

// Writes `bytes` to `path` through a temporary file renamed into place, so a
// reader never sees half a file; the file is readable by this user only.
// Returns an error text, or none on success.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace zorva
