/*
 * Paints an image into an item, either whole or cropped to cover it. Each setter stores its value,
 * emits the one shared change signal and asks for a repaint; paintedRect() derives the target from
 * that state and paint() draws into it.
 */
#include "MediaImage.h"

#include <QPainter>
#include <QPainterPath>

namespace zorva::mediaviews {

MediaImage::MediaImage(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MediaImage::setImage(const QImage& image) {
  image_ = image;
  setImplicitSize(image.width(), image.height());
  Q_EMIT imageChanged();
  update();
}
void MediaImage::setRadius(double r) {
  radius_ = r;
  Q_EMIT imageChanged();
  update();
}
void MediaImage::setAlignLeading(bool v) {
  alignLeading_ = v;
  Q_EMIT imageChanged();
  update();
}
void MediaImage::setFill(bool v) {
  fill_ = v;
  Q_EMIT imageChanged();
  update();
}

QRectF MediaImage::paintedRect() const {
  if (image_.isNull() || width() <= 0 || height() <= 0) return {};
  if (fill_) return QRectF(0, 0, width(), height());
  QSizeF size = image_.size();
  // An image of 100x200 in an item of 300x300 becomes 150x300; x is then 75 when centred, or 0
  // when aligned to the leading edge.
  size.scale(width(), height(), Qt::KeepAspectRatio);
  const double x = alignLeading_ ? 0 : (width() - size.width()) / 2;
  return QRectF(QPointF(x, (height() - size.height()) / 2), size);
}

void MediaImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // paintedRect depends on the item's size, so its bindings must be told here too.
  Q_EMIT imageChanged();
}

void MediaImage::paint(QPainter* painter) {
  const QRectF target = paintedRect();
  if (target.isEmpty()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setRenderHint(QPainter::Antialiasing);
  if (radius_ > 0) {
    QPainterPath clip;
    clip.addRoundedRect(target, radius_, radius_);
    painter->setClipPath(clip);
  }
  if (fill_) {
    // The crop is the largest centred part of the image with the target's ratio: for a 300x300
    // target and a 400x200 image it is 200x200, starting at x = 100.
    QSizeF source = target.size();
    source.scale(image_.size(), Qt::KeepAspectRatio);
    const QRectF from((image_.width() - source.width()) / 2, (image_.height() - source.height()) / 2, source.width(),
                      source.height());
    painter->drawImage(target, image_, from);
  } else {
    painter->drawImage(target, image_);
  }
}

}  // namespace zorva::mediaviews
