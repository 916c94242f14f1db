#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Gives a window with transparent parts the shape of one of its items when
// the desktop does not composite (where those parts would show black): the
// window is cut to the item's rounded rectangle, so what is left is opaque.
// With a compositing manager the window keeps no shape. Put it in the
// window; `target` is the item drawn, `radius` its corner radius.
class WindowShape : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(bool shaped READ shaped NOTIFY shapedChanged)
 public:
  explicit WindowShape(QQuickItem* parent = nullptr);

  QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  // Whether the window is cut to the target now.
  bool shaped() const { return shaped_; }

 Q_SIGNALS:
  void targetChanged();
  void radiusChanged();
  void shapedChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void update();
  QPointer<QQuickItem> target_;
  qreal radius_ = 0;
  bool shaped_ = false;
};
