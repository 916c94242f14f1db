/*
 * Places child items in wrapped lines. Child changes, a new spacing or a newly set width ask for a
 * polish, and the polish gathers the visible children, passes their sizes to a function without
 * state and applies the positions by index. The resulting size becomes the implicit size, so a
 * parent can size itself from it.
 */
#include "FlowLayout.h"

#include <algorithm>

namespace zorva::ui {

FlowArrangement arrangeFlow(const QList<QSizeF>& sizes, qreal maxWidth, qreal spacing) {
  FlowArrangement result;
  result.positions.reserve(sizes.size());
  qreal x = 0, y = 0, lineHeight = 0, widest = 0;
  for (const QSizeF& size : sizes) {
    // With maxWidth 100, spacing 10 and widths 40, 50 and 30, the second child ends at exactly 100
    // and stays; the third would start at x 110 and wraps. The spacing after the second child
    // makes the reported width 110.
    if (x > 0 && x + size.width() > maxWidth) {
      y += lineHeight + spacing;
      x = 0;
      lineHeight = 0;
    }
    result.positions.append(QPointF(x, y));
    lineHeight = std::max(lineHeight, size.height());
    x += size.width() + spacing;
    widest = std::max(widest, x);
  }
  result.size = QSizeF(widest, y + lineHeight);
  return result;
}

FlowLayout::FlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void FlowLayout::setSpacing(qreal spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  Q_EMIT spacingChanged();
  polish();
}

void FlowLayout::forceLayout() { updatePolish(); }

void FlowLayout::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange) {
    QQuickItem* child = data.item;
    connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
    connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
    polish();
  } else if (change == ItemChildRemovedChange) {
    // A child that moved to another parent must no longer polish this one when it resizes.
    disconnect(data.item, nullptr, this, nullptr);
    polish();
  }
  QQuickItem::itemChange(change, data);
}

void FlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Only a set width wraps; a width that follows the implicit one changes nothing.
  if (newGeometry.width() != oldGeometry.width() && widthValid()) polish();
}

// Hidden children and the Repeater that makes the children take no place.
QList<QQuickItem*> FlowLayout::arrangedChildren() const {
  QList<QQuickItem*> children;
  for (QQuickItem* child : childItems())
    if (child->isVisible() && !child->inherits("QQuickRepeater")) children.append(child);
  return children;
}

void FlowLayout::updatePolish() {
  const QList<QQuickItem*> children = arrangedChildren();
  QList<QSizeF> sizes;
  sizes.reserve(children.size());
  for (QQuickItem* child : children) sizes.append(child->size());
  const FlowArrangement arrangement = arrangeFlow(sizes, widthValid() ? width() : unlimitedFlowWidth, spacing_);
  // Moving a child changes neither its width nor its height, so the connections made in itemChange
  // do not ask for another polish.
  for (qsizetype i = 0; i < children.size(); ++i) children[i]->setPosition(arrangement.positions[i]);
  setImplicitSize(arrangement.size.width(), arrangement.size.height());
}

}  // namespace zorva::ui
