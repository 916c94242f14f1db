/*
 * Cuts the window to the target's rounded rectangle while the desktop does not composite. Changes
 * of the target, its geometry, the radius or the window's visibility all lead to update(), which
 * decides afresh whether to set or remove the mask.
 */
#include "WindowShape.h"

#include <QPainterPath>
#include <QQuickWindow>
#include <QRegion>

#include "platform/Compositing.h"

WindowShape::WindowShape(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, false); }

void WindowShape::setTarget(QQuickItem* target) {
  if (target_ == target) return;
  // Without this the former target would go on triggering updates.
  if (target_) disconnect(target_, nullptr, this, nullptr);
  target_ = target;
  if (target_) {
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                        &QQuickItem::heightChanged, &QQuickItem::visibleChanged})
      connect(target_, signal, this, &WindowShape::update);
  }
  Q_EMIT targetChanged();
  update();
}

void WindowShape::setRadius(qreal radius) {
  if (qFuzzyCompare(radius_, radius)) return;
  radius_ = radius;
  Q_EMIT radiusChanged();
  update();
}

void WindowShape::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // The compositing manager is asked again each time the window shows.
  if (change == ItemSceneChange && value.window)
    connect(value.window, &QWindow::visibleChanged, this, &WindowShape::update, Qt::UniqueConnection);
  if (change == ItemSceneChange) update();
}

void WindowShape::update() {
  QQuickWindow* w = window();
  if (!w) return;
  const bool cut = target_ && target_->isVisible() && target_->width() > 0 && target_->height() > 0 &&
                   w->isVisible() && !zorva::windowsComposited();
  if (cut) {
    // The mask is in window coordinates, while the target may sit inside other items.
    const QRectF place = target_->mapRectToScene(QRectF(0, 0, target_->width(), target_->height()));
    QPainterPath path;
    path.addRoundedRect(place, radius_, radius_);
    w->setMask(QRegion(path.toFillPolygon().toPolygon()));
  } else if (shaped_) {
    // An empty region removes the mask. This happens only if this item had set one, so a window it
    // never cut is left alone.
    w->setMask(QRegion());
  }
  if (cut != shaped_) {
    shaped_ = cut;
    Q_EMIT shapedChanged();
  }
}
