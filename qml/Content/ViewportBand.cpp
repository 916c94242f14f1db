#include "ViewportBand.h"

#include <QMetaMethod>

#include <cmath>

namespace zorva::ui {

void ViewportBand::setTarget(QQuickItem* target) {
  if (target == target_) return;
  if (target_) disconnect(target_, nullptr, this, nullptr);
  target_ = target;
  if (target_) {
    // Its place in the view moves as it grows and as it is laid out; the
    // view around it is known once it is in a window.
    connect(target_, &QQuickItem::heightChanged, this, &ViewportBand::update);
    connect(target_, &QQuickItem::yChanged, this, &ViewportBand::update);
    connect(target_, &QQuickItem::windowChanged, this, [this] {
      findView();
      update();
    });
  }
  findView();
  update();
  Q_EMIT targetChanged();
}

void ViewportBand::setStep(double step) {
  if (step <= 0 || step == step_) return;
  step_ = step;
  update();
  Q_EMIT stepChanged();
}

void ViewportBand::findView() {
  for (const auto& c : std::as_const(viewConnections_)) disconnect(c);
  viewConnections_.clear();
  view_ = nullptr;
  QList<QQuickItem*> between;
  for (QQuickItem* item = target_ ? target_->parentItem() : nullptr; item; item = item->parentItem()) {
    // A view that scrolls only sideways (a code card's) is not the one that shows it.
    if (item->inherits("QQuickFlickable") && item->property("flickableDirection").toInt() != 1) {
      view_ = item;
      break;
    }
    between.append(item);
  }
  if (!view_) return;
  // Read on every scroll of the view: looked up once.
  viewDirection_ = view_->metaObject()->property(view_->metaObject()->indexOfProperty("flickableDirection"));
  // A list places its rows itself: the target moves in the view when any
  // item between them moves.
  for (QQuickItem* item : std::as_const(between))
    viewConnections_.append(connect(item, &QQuickItem::yChanged, this, &ViewportBand::update));
  const QMetaObject* meta = view_->metaObject();
  const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("update()"));
  for (const char* name : {"contentY", "originY", "contentHeight", "height"}) {
    const QMetaProperty property = meta->property(meta->indexOfProperty(name));
    if (property.hasNotifySignal()) viewConnections_.append(connect(view_, property.notifySignal(), this, slot));
  }
}

void ViewportBand::update() {
  double top = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
  // A sideways view's direction may be set after the band first looked.
  if ((!view_ && target_ && target_->window()) || (view_ && viewDirection_.read(view_).toInt() == 1)) findView();
  if (target_ && view_) {
    // The view's top edge in the target's coordinates.
    const double shownTop = view_->mapToItem(target_, QPointF(0, 0)).y();
    top = std::floor((shownTop - step_) / step_) * step_;
    bottom = std::ceil((shownTop + view_->height() + step_) / step_) * step_;
  }
  if (top == top_ && bottom == bottom_) return;
  top_ = top;
  bottom_ = bottom;
  Q_EMIT bandChanged();
}

}  // namespace zorva::ui
