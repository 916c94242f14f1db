#pragma once

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace zorva::test {

// A one-page A4 PDF without margins, drawn by `draw` on a page `width` wide.
inline QByteArray onePagePdf(const std::function<void(QPainter&, int width, int height)>& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  draw(painter, writer.width(), writer.height());
  painter.end();
  return bytes;
}

}  // namespace zorva::test
