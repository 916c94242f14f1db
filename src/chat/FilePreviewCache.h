#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace zorva {

// The private copies file cards keep of the files a chat shows (to open, save
// and draw a PDF's first page from). They belong to the signed-in account:
// they go when the caches are cleared and at sign-out.
namespace filepreviews {

// Each preview is capped: a larger file is not copied.
inline constexpr qint64 maxPreviewBytes = 200LL * 1024 * 1024;

// The folder under the user's cache folder.
QString root();

// Removes the folder with everything in it, on the thread pool; the task
// ends when it is gone. Callers that need not wait may drop the task.
QCoro::Task<void> clear();

}  // namespace filepreviews

}  // namespace zorva
