#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

struct FileContents {
  std::optional<QByteArray> bytes;  // none when the file could not be read
  QString error;                    // why, in the desktop's words
};

// Reads a whole file on a worker thread, so a large file never stalls the
// window; the caller resumes on its own thread.
QCoro::Task<FileContents> readWholeFile(QString path);

}  // namespace zorva
