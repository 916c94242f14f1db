/*
 * Draws a bundled picture as a rounded frame over its shadow, held as one cached image. Each
 * setter that sees a real change drops the cache and asks for a repaint. paint() rebuilds the
 * image through render() when there is none or the device pixel ratio has changed, then centres it
 * in the item. Whether a picture came out is known only at that point, so ready changes during
 * painting, not when the source is set.
 */
#include "RoundedImagePainter.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

#include "designsystem/DropShadow.h"

namespace zorva::ui {

namespace {

// Only the app's own resources: "qrc:/…" or ":/…".
QString resourcePath(const QUrl& url) {
  // "qrc:/img/a.png" has the path "/img/a.png" and becomes ":/img/a.png", the form QImage and
  // QSvgRenderer open.
  if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
  if (url.scheme().isEmpty() && url.path().startsWith(QLatin1String(":/"))) return url.path();
  // Other schemes, such as file or http, end as an empty path, which render() answers with a null
  // image.
  return {};
}

}  // namespace

RoundedImagePainter::RoundedImagePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void RoundedImagePainter::setSource(const QUrl& source) {
  if (source_ == source) return;
  source_ = source;
  invalidate();
  Q_EMIT sourceChanged();
}

void RoundedImagePainter::setFrameSize(const QSizeF& size) {
  if (frameSize_ == size) return;
  frameSize_ = size;
  invalidate();
  Q_EMIT frameSizeChanged();
}

void RoundedImagePainter::setCornerRadius(qreal radius) {
  if (qFuzzyCompare(cornerRadius_, radius)) return;
  cornerRadius_ = radius;
  invalidate();
  Q_EMIT cornerRadiusChanged();
}

void RoundedImagePainter::setShadowColor(const QColor& color) {
  if (shadowColor_ == color) return;
  shadowColor_ = color;
  invalidate();
  Q_EMIT shadowChanged();
}

void RoundedImagePainter::setShadowRadius(qreal radius) {
  if (qFuzzyCompare(shadowRadius_, radius)) return;
  shadowRadius_ = radius;
  invalidate();
  Q_EMIT shadowChanged();
}

void RoundedImagePainter::setShadowOffset(const QPointF& offset) {
  if (shadowOffset_ == offset) return;
  shadowOffset_ = offset;
  invalidate();
  Q_EMIT shadowChanged();
}

// Uses the same three shadow values that render() passes on; keep the two in step, or the item's
// size and the drawn image will disagree.
int RoundedImagePainter::shadowMargin() const {
  return design::shadowMargin({shadowColor_, shadowRadius_, shadowOffset_});
}

// A null cache is the mark for "render again", so a property that affects the picture must pass
// through here when it changes.
void RoundedImagePainter::invalidate() {
  cached_ = QImage();
  update();
}

QImage RoundedImagePainter::render(double dpr) {
  const QString path = resourcePath(source_);
  // A frame of 100 x 50 at a ratio of 1.5 gives 150 x 75 pixels. A frame size that was not set is
  // empty and stops here.
  const QSize pixels = (frameSize_ * dpr).toSize();
  if (path.isEmpty() || pixels.isEmpty()) return {};
  QImage picture;
  if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return {};
    picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the drawing may leave part of it uncovered.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    svg.render(&p);
  } else {
    QImage loaded(path);
    if (loaded.isNull()) return {};
    // Fits inside the frame without distortion: a 200 x 100 bitmap for 100 x 100 pixels becomes
    // 100 x 50.
    picture = loaded.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return design::roundedImageWithShadow(picture, frameSize_, cornerRadius_,
                                        {shadowColor_, shadowRadius_, shadowOffset_}, dpr);
}

void RoundedImagePainter::paint(QPainter* painter) {
  const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // The ratio changes when the window moves to a screen with another scale.
  if (cached_.isNull() || !qFuzzyCompare(cached_.devicePixelRatio(), dpr)) cached_ = render(dpr);
  const bool ok = !cached_.isNull();
  if (ok != ready_) {
    ready_ = ok;
    Q_EMIT readyChanged();
  }
  if (!ok) return;
  // The frame sits at the centre of the item, the shadow around it.
  const QSizeF size = QSizeF(cached_.size()) / dpr;
  // The cache is in device pixels, so its size was divided by the ratio: 240 pixels at 2 are 120
  // units, drawn 5 units in when the item is 130 wide.
  painter->drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), cached_);
}

}  // namespace zorva::ui
