#pragma once

#include <QString>

namespace zorva {

// Shows a file in the desktop's file manager (selected, where the file
// manager supports it), without waiting for it. Falls back to opening the
// folder that holds the file, and says so in the window when that fails too.
void revealInFileManager(const QString& path);
// The same for a file just saved: when nothing can show it, the window says
// that it was saved and where, so the failure never reads as a failed save.
void revealSavedFile(const QString& path);

// Opens a file (or folder) of the app's own with the desktop's default
// application for its type. When the desktop has none, the window says so
// (notifications::linkOpenFinished) as it does for a link, until the next attempt.
void openLocalFile(const QString& path);

// What the window says when nothing opens the file or folder called `name`.
QString openFailureText(const QString& name);

}  // namespace zorva
