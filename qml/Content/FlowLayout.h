#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace zorva::ui {

// Where the children of a flow go: left to right, a new line when the next
// child would pass `maxWidth` (never before the first child of a line, so a
// child wider than the flow overflows its own line). Children of a line are
// top-aligned. The width reported is the furthest x reached, one trailing
// spacing included; the height has none.
struct FlowArrangement {
  QSizeF size;
  QList<QPointF> positions;
};
FlowArrangement arrangeFlow(const QList<QSizeF>& sizes, qreal maxWidth, qreal spacing);
inline constexpr qreal unlimitedFlowWidth = std::numeric_limits<qreal>::infinity();

// A container that places its children as arrangeFlow says, each at its own
// size: text pieces and inline formulas of one paragraph, rows of badges.
// A width set on it is the width to wrap at; without one, everything stays on
// one line. Its implicit size is the arrangement's size.
class FlowLayout : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

 public:
  explicit FlowLayout(QQuickItem* parent = nullptr);

  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);

  // Arranges now instead of before the next frame.
  Q_INVOKABLE void forceLayout();

 Q_SIGNALS:
  void spacingChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void updatePolish() override;

 private:
  QList<QQuickItem*> arrangedChildren() const;

  qreal spacing_ = 0;
};

}  // namespace zorva::ui
