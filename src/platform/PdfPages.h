#pragma once

#include <QImage>
#include <QString>

namespace zorva {

// The first page of the PDF file at `path`, drawn `width` pixels wide on
// white paper, its height capped at `maxHeight`. A null image when the file
// is no readable PDF. Blocking: never on the UI thread.
QImage renderFirstPdfPage(const QString& path, int width, int maxHeight);

}  // namespace zorva
