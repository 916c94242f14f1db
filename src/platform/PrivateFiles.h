#pragma once

#include <QByteArray>
#include <QList>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zorva {

// A file-system failure with the path and the system's reason, for callers
// that report it to the user as "… : <description>".
class FileError : public std::runtime_error {
 public:
  explicit FileError(const QString& description, int code = 0)
      : std::runtime_error(description.toStdString()), description_(description), code_(code) {}
  const QString& description() const { return description_; }
  // The errno behind it, or 0 where none was given.
  int code() const { return code_; }

 private:
  QString description_;
  int code_ = 0;
};

// Owner-only permissions (0600): what every file the app writes gets unless
// it asks for more, a saved picture or download as much as a secret.
inline constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Replaces `path` with `bytes` in one step: a reader sees the old file or the
// new one, never a part. The new file is created with `permissions` from the
// start, so what it holds is never readable by others, not even briefly.
// Throws FileError.
void writeFileAtomically(const QString& path, const QByteArray& bytes,
                         QFileDevice::Permissions permissions = ownerOnlyFile);

// The file at `source` copied to `path` the same way, read and written a
// piece at a time. Throws FileError (with the errno), the source left as it is.
void copyFileAtomically(const QString& source, const QString& path,
                        QFileDevice::Permissions permissions = ownerOnlyFile);

// Creates `path` (and missing parents, each 0700) and makes it reachable by
// its owner only (0700), also when it already existed. With `base`, a folder
// above it, every folder below `base` down to `path` is made 0700 as well:
// the app's own folders that an earlier version made as the umask said.
// Throws FileError.
void ensurePrivateDirectory(const QString& path, const QString& base = {});

// Creates the folders missing on the way to `path`, as QDir::mkpath does
// but each 0700 from the start: for a folder the app makes in the user's
// home to save into (Downloads, Documents, a clone's parent). A folder that
// is there already is the user's and keeps its modes. Whether `path` is a
// folder now (the errno of a failure left in errno).
bool makePrivatePath(const QString& path);

// Takes the group's and others' rights from the regular file at `path`, as an
// earlier version may have left them (0644): false when there is such a file
// that could not be changed. A missing file, a link or a folder is left alone.
bool makeFilePrivate(const QString& path);

// Creates `path` empty and 0600 unless something is there already, so a
// program that then opens it (SQLite, QSettings) finds an owner-only file
// instead of creating one readable by all. Whether a file is there now.
bool createPrivateFile(const QString& path);

// Keeps a store that cannot be read out of the way, for the user to look
// at, so the app starts an empty one in its place: "datacache.sqlite" becomes
// "datacache.unreadable-<UTC time>.sqlite" ("-2", "-3" after the time for
// more in one second), owner-only (a folder 0700), each of the side files
// named by `sideSuffixes` alike (so the set still opens as one). Each copy
// may hold a lot: the newest keptUnreadableCopies of a store stay (this one
// among them), older ones of that name are removed and named in `removed`.
inline constexpr int keptUnreadableCopies = 3;
struct SetAside {
  QString name;  // empty when the store could not be moved
  QStringList removed;
};
SetAside setAsideUnreadable(const QString& path, const QStringList& sideSuffixes = {});

// For the folder of one of the app's stores: whatever stands where `path`
// or a folder between `base` and it should be and is no folder (a file, a
// link to nothing) is set aside as an unreadable store is, so that the
// folders can be made. What was set aside, from the top down; nothing is
// touched outside `base`.
QList<SetAside> setAsideWhatBlocksFolder(const QString& path, const QString& base);

// Folders 0700 and files 0600 everywhere under `path` (itself included),
// for a tree an earlier version filled; links are not followed.
void makeTreePrivate(const QString& path);

}  // namespace zorva
