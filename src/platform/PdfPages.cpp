/*
 * Renders a PDF's first page at a requested width and flattens it onto opaque white; a failed load
 * or render gives a null image.
 */
#include "platform/PdfPages.h"

#include <QPainter>
#include <QPdfDocument>

#include <algorithm>

namespace zorva {

QImage renderFirstPdfPage(const QString& path, int width, int maxHeight) {
  QPdfDocument document;
  if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) return {};
  const QSizeF page = document.pagePointSize(0);
  if (page.width() <= 0 || page.height() <= 0) return {};
  const double scale = width / std::max(page.width(), 1.0);
  // A 600 by 800 point page at width 300 scales by 0.5 to 300 by 400; a maxHeight of 350 lowers
  // only the height. std::clamp needs maxHeight to be at least 1.
  const QSize size(std::max(1, qRound(page.width() * scale)), std::clamp(qRound(page.height() * scale), 1, maxHeight));
  const QImage drawn = document.render(0, size);
  if (drawn.isNull()) return {};
  // Pages without a background come out transparent; a thumbnail shows paper.
  QImage paper(drawn.size(), QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter(&paper).drawImage(0, 0, drawn);
  return paper;
}

}  // namespace zorva
