#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

namespace zorva::mediaviews {

// Draws a picture fitted into the item at its own ratio (aligned to the
// leading edge or centred), clipped to rounded corners.
class MediaImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY imageChanged)
  Q_PROPERTY(bool alignLeading READ alignLeading WRITE setAlignLeading NOTIFY imageChanged)
  // Fill the item (cropping) instead of fitting into it.
  Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY imageChanged)
  Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY imageChanged)

 public:
  explicit MediaImage(QQuickItem* parent = nullptr);
  QImage image() const { return image_; }
  void setImage(const QImage& image);
  double radius() const { return radius_; }
  void setRadius(double r);
  bool alignLeading() const { return alignLeading_; }
  void setAlignLeading(bool v);
  bool fill() const { return fill_; }
  void setFill(bool v);
  QRectF paintedRect() const;
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void imageChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  QImage image_;
  double radius_ = 0;
  bool alignLeading_ = false;
  bool fill_ = false;
};

}  // namespace zorva::mediaviews
