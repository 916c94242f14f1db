#pragma once

#include <QString>

namespace zorva {

// Shows a file in the desktop's file manager (selected, where the file
// manager supports it), without waiting for it. Falls back to opening the
// folder that holds the file.
void revealInFileManager(const QString& path);

// Opens a file the app itself wrote with the desktop's default application for its type.
void openLocalFile(const QString& path);

}  // namespace zorva
