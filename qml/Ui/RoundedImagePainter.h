#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace zorva::ui {

// Paints an image (SVG or bitmap from the app's resources) clipped to a
// rounded rectangle of `frameSize`, over its own drop shadow. The item is
// larger than the frame by `shadowMargin` on every side; RoundedImage.qml
// places it so that the frame is what takes layout space. Works on every
// scene-graph backend (no shader effects).
class RoundedImagePainter : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(QSizeF frameSize READ frameSize WRITE setFrameSize NOTIFY frameSizeChanged)
  Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
  Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY shadowChanged)
  Q_PROPERTY(qreal shadowRadius READ shadowRadius WRITE setShadowRadius NOTIFY shadowChanged)
  Q_PROPERTY(QPointF shadowOffset READ shadowOffset WRITE setShadowOffset NOTIFY shadowChanged)
  Q_PROPERTY(int shadowMargin READ shadowMargin NOTIFY shadowChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
 public:
  explicit RoundedImagePainter(QQuickItem* parent = nullptr);

  QUrl source() const { return source_; }
  void setSource(const QUrl& source);
  QSizeF frameSize() const { return frameSize_; }
  void setFrameSize(const QSizeF& size);
  qreal cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(qreal radius);
  QColor shadowColor() const { return shadowColor_; }
  void setShadowColor(const QColor& color);
  qreal shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(qreal radius);
  QPointF shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(const QPointF& offset);
  int shadowMargin() const;
  // The source could be read and drawn.
  bool ready() const { return ready_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void sourceChanged();
  void frameSizeChanged();
  void cornerRadiusChanged();
  void shadowChanged();
  void readyChanged();

 private:
  void invalidate();
  QImage render(double dpr);

  QUrl source_;
  QSizeF frameSize_;
  qreal cornerRadius_ = 0;
  QColor shadowColor_ = Qt::transparent;
  qreal shadowRadius_ = 0;
  QPointF shadowOffset_;
  QImage cached_;
  bool ready_ = false;
};

}  // namespace zorva::ui
