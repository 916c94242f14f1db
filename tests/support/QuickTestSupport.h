#pragma once

// Finding and driving items of a QML screen in tests.

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zorva::test {

// The first item below `from` (itself included) with this object name.
inline QQuickItem* findItem(QQuickItem* from, const QString& name) {
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (auto* found = findItem(child, name)) return found;
  return nullptr;
}

// Types `text` key by key into the window's focused item.
inline void typeText(QWindow* window, const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), {});
}

// A left click in the middle of the item.
inline void click(QQuickItem* item) {
  QVERIFY(item);
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

}  // namespace zorva::test
