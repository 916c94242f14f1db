#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace zorva {

// Local copies of files the user attaches, kept until they are sent. They
// live in a folder only this user can enter (mode 0700) under the app's data
// folder, never in the shared temporary folder, each under a name of its own,
// so one attachment cannot overwrite another and a copy never touches the
// user's original.
namespace staging {

// The folder, created on first use; none when it cannot be made private.
std::optional<QString> directory();

// A copy of the file at `sourcePath` named after `displayName` (its last path
// component, made safe); none when the copy fails.
std::optional<QString> copyFile(const QString& sourcePath, const QString& displayName);

// New file with these bytes (a pasted image, dropped data).
std::optional<QString> writeData(const QByteArray& bytes, const QString& displayName);

// The path of a file address when it names an existing file inside the
// staging folder (the user's own attachments and pastes); none otherwise.
std::optional<QString> stagedFile(const QUrl& url);

// Removes a staged copy once its message has gone out or failed. Only a file
// directly inside the staging folder is removed: never a user's own file.
bool removeStaged(const QString& path);

// The same for copies whose attachment has gone (removed with its cross,
// refused): removed on the thread pool, so the window never waits on the disk.
// `path` may also be a file address; anything outside the folder is left.
void discard(const QString& pathOrFileUrl);

// Removes the copies a previous run left behind; called once at start, before
// anything is staged. Returns how many were removed.
int removeLeftovers();

// A file name reduced to its last component, without separators, control
// characters or a leading dot, never empty, short enough in file-system
// bytes to be a staged copy's name (the stem shortened, the extension kept).
QString safeFileName(const QString& displayName);

}  // namespace staging

}  // namespace zorva
