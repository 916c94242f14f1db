/*
 * Turns a drawing into a tinted image by editing its SVG text and rendering the result with Qt.
 * The colour goes into the text first, and the style then decides whether the whole drawing is
 * rendered at once or split into an enclosing circle and a mark. Transparency in the tint is
 * applied last, to the finished picture.
 */
#include "designsystem/IconRenderer.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace zorva::design {

namespace {

QByteArray readSvg(const QString& svg) {
  QFile file(svgResourcePath(svg));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The opening <svg …> tag and the shape elements of a drawing of the set.
struct SvgParts {
  QByteArray head;
  QList<QByteArray> shapes;
};

SvgParts splitSvg(const QByteArray& data) {
  SvgParts parts;
  const qsizetype open = data.indexOf("<svg");
  const qsizetype openEnd = open < 0 ? -1 : data.indexOf('>', open);
  if (openEnd < 0) return parts;
  parts.head = data.mid(open, openEnd - open + 1);
  // Matches self-closing shape elements only; groups and paired tags are not collected, so a
  // knockout drawing must not rely on them.
  static const QRegularExpression shape(
      QStringLiteral("<(circle|ellipse|path|line|polyline|polygon|rect)\\b[^>]*/>"));
  const QString body = QString::fromUtf8(data.mid(openEnd + 1));
  for (auto it = shape.globalMatch(body); it.hasNext();) parts.shapes << it.next().captured(0).toUtf8();
  return parts;
}

QByteArray joinSvg(const QByteArray& head, const QList<QByteArray>& shapes) {
  return head + shapes.join('\n') + "</svg>";
}

// Tells the circle around a mark from smaller circles inside it by its radius, compared as literal
// text.
bool isEnclosingCircle(const QByteArray& element) {
  return element.startsWith("<circle") && element.contains("r=\"10\"");
}

void renderInto(QPainter& painter, const QByteArray& svg, QSize size) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return;
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

}  // namespace

bool hasBundledSvg(const IconDrawing& drawing) { return QFile::exists(svgResourcePath(drawing.svg)); }

QImage renderIcon(const IconDrawing& drawing, QSize size, const QColor& tint) {
  if (size.isEmpty()) return {};
  QByteArray data = readSvg(drawing.svg);
  if (data.isEmpty()) return {};

  // The set draws with currentColor; paint it opaque, the alpha comes last.
  const QByteArray colour = tint.toRgb().name(QColor::HexRgb).toLatin1();
  data.replace("currentColor", colour);
  if (!QSvgRenderer(data).isValid()) return {};

  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);

  const SvgParts parts = splitSvg(data);
  QList<QByteArray> outer, inner;
  // Drawing order is kept within each of the two lists.
  for (const QByteArray& element : parts.shapes) (isEnclosingCircle(element) ? outer : inner) << element;

  if (drawing.style == IconStyle::knockout && !outer.isEmpty()) {
    // A solid circle, then the mark drawn with the same strokes cut out of it.
    QByteArray solidHead = parts.head;
    solidHead.replace("fill=\"none\"", "fill=\"" + colour + "\"");
    renderInto(painter, joinSvg(solidHead, outer), size);
    // From here on, painting erases: where the mark is opaque the circle becomes transparent,
    // whatever the mark's colour.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    renderInto(painter, joinSvg(parts.head, inner), size);
  } else {
    // A knockout drawing without an enclosing circle also ends up here and is drawn as an outline.
    if (drawing.style == IconStyle::filled) data.replace("fill=\"none\"", "fill=\"" + colour + "\"");
    renderInto(painter, data, size);
  }
  painter.end();

  if (tint.alpha() < 255) {
    // Apply the tint's own alpha once, so overlapping strokes do not darken.
    QImage faded(size, QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter fade(&faded);
    // A tint alpha of 102 gives an opacity of 0.4 for the whole icon.
    fade.setOpacity(tint.alphaF());
    fade.drawImage(0, 0, image);
    fade.end();
    return faded;
  }
  return image;
}

}  // namespace zorva::design
