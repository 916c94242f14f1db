#include "designsystem/IconRenderer.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace zorva::design {

namespace {

QByteArray readSvg(const QString& svg) {
  QFile file(svgResourcePath(svg));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

bool hasBundledSvg(const IconDrawing& drawing) { return QFile::exists(svgResourcePath(drawing.svg)); }

QImage renderIcon(const IconDrawing& drawing, QSize size, const QColor& tint) {
  if (size.isEmpty()) return {};
  QByteArray data = readSvg(drawing.svg);
  if (data.isEmpty()) return {};

  // The set draws with currentColor; paint it opaque and apply the tint's own
  // alpha once for the whole image, so overlapping strokes do not darken.
  const QByteArray colour = tint.toRgb().name(QColor::HexRgb).toLatin1();
  data.replace("currentColor", colour);
  if (drawing.filled) data.replace("fill=\"none\"", "fill=\"" + colour + "\"");

  QSvgRenderer renderer(data);
  if (!renderer.isValid()) return {};
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);

  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (tint.alpha() < 255) painter.setOpacity(tint.alphaF());
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  painter.end();
  return image;
}

}  // namespace zorva::design
