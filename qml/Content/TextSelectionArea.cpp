/*
 * Makes several text edits act as one selection. A left press records the edit under it as the
 * anchor, and each move then sets the selection of the other edits, while the anchor handles its
 * own mouse events. The edits hold the selection themselves, so the combined text is read back
 * from their properties on demand.
 */
#include "TextSelectionArea.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTextDocument>
#include <QQuickTextDocument>

namespace zorva::ui {

TextSelectionArea::TextSelectionArea(QQuickItem* parent) : QQuickItem(parent) { setFiltersChildMouseEvents(true); }

QList<QQuickItem*> TextSelectionArea::pieces() const {
  QList<QQuickItem*> out;
  // Text edits may sit at any depth; the search does not go inside one once found.
  const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
    for (QQuickItem* child : item->childItems()) {
      if (child->inherits("QQuickTextEdit"))
        out.append(child);
      else
        collect(child);
    }
  };
  collect(const_cast<TextSelectionArea*>(this));
  // A column places them top to bottom; the children's order may differ.
  std::stable_sort(out.begin(), out.end(), [this](QQuickItem* a, QQuickItem* b) {
    return a->mapToItem(this, QPointF(0, 0)).y() < b->mapToItem(this, QPointF(0, 0)).y();
  });
  return out;
}

QString TextSelectionArea::selectedText() const {
  QString out;
  bool inside = false;
  for (QQuickItem* piece : pieces()) {
    const int start = piece->property("selectionStart").toInt(), end = piece->property("selectionEnd").toInt();
    // Edits before the selection are skipped and the first unselected one after it ends the text,
    // so the result is one unbroken stretch. The first selected edit adds no joinBefore, as
    // nothing precedes it.
    if (start == end) {
      if (inside) break;
      continue;
    }
    if (inside) out += piece->property("joinBefore").toString();
    out += piece->property("selectedText").toString();
    inside = true;
  }
  // The items keep a line break in a paragraph as U+2028.
  out.replace(QChar::LineSeparator, u'\n');
  out.replace(QChar::ParagraphSeparator, u'\n');
  return out;
}

void TextSelectionArea::selectAll() {
  for (QQuickItem* piece : pieces()) QMetaObject::invokeMethod(piece, "selectAll");
}

// The item a drag started in selects up to its own edge itself; the items
// past it are selected whole, the one under the pointer up to it.
void TextSelectionArea::extendTo(const QPointF& scenePoint) {
  const QList<QQuickItem*> all = pieces();
  const qsizetype a = all.indexOf(anchor_.data());
  // The anchor may have been destroyed or have left the area since the press.
  if (a < 0) return;
  // A pointer below every edit ends at the last one; a pointer in a gap counts for the next edit
  // down, and one above them all for the first.
  qsizetype c = all.size() - 1;
  for (qsizetype i = 0; i < all.size(); ++i) {
    if (all.at(i)->mapFromScene(scenePoint).y() < all.at(i)->height()) {
      c = i;
      break;
    }
  }
  for (qsizetype i = 0; i < all.size(); ++i) {
    QQuickItem* piece = all.at(i);
    if (i == a) continue;
    const bool between = (i > a && i < c) || (i < a && i > c);
    if (between) {
      QMetaObject::invokeMethod(piece, "selectAll");
    } else if (i == c) {
      const QPointF local = piece->mapFromScene(scenePoint);
      int at = 0;
      QMetaObject::invokeMethod(piece, "positionAt", Q_RETURN_ARG(int, at), Q_ARG(qreal, local.x()), Q_ARG(qreal, local.y()));
      const int length = piece->property("length").toInt();
      // Dragging down from edit 1 to edit 3 selects edit 3 from its start to the pointer; dragging
      // up from 3 to 1 selects edit 1 from the pointer to its end.
      QMetaObject::invokeMethod(piece, "select", Q_ARG(int, c > a ? 0 : at), Q_ARG(int, c > a ? at : length));
    } else if (piece->property("selectionStart").toInt() != piece->property("selectionEnd").toInt()) {
      QMetaObject::invokeMethod(piece, "deselect");
    }
  }
}

bool TextSelectionArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::MouseButtonPress) {
    anchor_ = nullptr;
    // Other buttons return before the deselect below, so a right click leaves a selection across
    // edits as it is.
    if (mouse->button() != Qt::LeftButton) return false;
    QQuickItem* piece = item;
    while (piece && piece != this && !piece->inherits("QQuickTextEdit")) piece = piece->parentItem();
    if (!piece || piece == this) return false;
    anchor_ = piece;
    for (QQuickItem* other : pieces())
      if (other != piece) QMetaObject::invokeMethod(other, "deselect");
    return false;
  }
  if (anchor_ && (mouse->buttons() & Qt::LeftButton)) extendTo(mouse->scenePosition());
  return false;
}

}  // namespace zorva::ui
