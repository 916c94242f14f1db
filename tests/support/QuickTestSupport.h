#pragma once

#include <QDir>

// Finding and driving items of a QML screen in tests.

#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QTest>

#include "support/TestSupport.h"

#include <algorithm>
#include <functional>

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

// Presses Tab `count` times and names where the focus went each time: the
// focused item's object name, with " (no ring)" when it shows no keyboard
// focus, or "(nothing)".
inline QStringList tabWalk(QQuickWindow* window, int count) {
  QStringList order;
  for (int i = 0; i < count; ++i) {
    QTest::keyClick(window, Qt::Key_Tab);
    QQuickItem* focused = window->activeFocusItem();
    if (!focused) {
      order << QStringLiteral("(nothing)");
      continue;
    }
    order << focused->objectName() + (focused->property("visualFocus").toBool() ? QString() : QStringLiteral(" (no ring)"));
  }
  return order;
}

// The window `qml` makes in `engine`; null when it did not load, with the
// engine's errors (or what else went wrong) in `error`, for the failure's
// message: a test that goes on with a window that is not there crashes
// instead of saying why.
inline QQuickWindow* loadWindow(QQmlApplicationEngine& engine, const QByteArray& qml, QString* error = nullptr) {
  QStringList errors;
  const QMetaObject::Connection heard =
      QObject::connect(&engine, &QQmlEngine::warnings, &engine, [&errors](const QList<QQmlError>& warnings) {
        for (const QQmlError& e : warnings) errors << e.toString();
      });
  engine.loadData(qml);
  QObject::disconnect(heard);
  auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (!window && error)
    *error = QStringLiteral("the window did not load: ") +
             (errors.isEmpty() ? engine.rootObjects().isEmpty() ? QStringLiteral("no object") : QStringLiteral("not a window")
                               : errors.join(QLatin1Char('\n')));
  return window;
}

// Loads a host window from `qml` with `controller` as its "controller"
// property, waits until it shows and has the keyboard; null when it did not
// load (why in `error`) or never came up.
inline QQuickWindow* showHostWindow(QQmlApplicationEngine& engine, QObject* controller, const char* qml,
                                    QString* error = nullptr) {
  engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
  auto* window = loadWindow(engine, qml, error);
  if (!window) return nullptr;
  const auto fail = [error](const char* why) -> QQuickWindow* {
    if (error) *error = QString::fromLatin1(why);
    return nullptr;
  };
  if (!QTest::qWaitForWindowExposed(window)) return fail("the window was never exposed");
  window->requestActivate();
  return QTest::qWaitFor([&] { return window->isActive(); }) ? window : fail("the window never became active");
}

// An item of the window by name, also among the overlays above its content.
inline QQuickItem* findInWindow(QQuickWindow* window, const QString& name) {
  QQuickItem* found = findItem(window->contentItem(), name);
  if (!found && window->contentItem()->parentItem()) found = findItem(window->contentItem()->parentItem(), name);
  return found;
}

// Lays out `item` and everything below it that waits for the next frame to
// be laid out (a list's rows, a popup's place, a layout's children), as that
// frame would, without waiting for it.
inline void polishTree(QQuickItem* item) {
  item->ensurePolished();
  for (QQuickItem* child : item->childItems()) polishTree(child);
}
inline void polishWindow(QQuickWindow* window) {
  QQuickItem* root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
  // A parent laid out may move its children and ask them to lay out again.
  polishTree(root);
  polishTree(root);
}

// Whether a picture below `item` (itself included) is still loading.
inline bool imageLoading(const QQuickItem* item) {
  constexpr int loading = 2;  // Image.Loading
  if (item->inherits("QQuickImageBase") && item->property("status").toInt() == loading) return true;
  for (const QQuickItem* child : item->childItems())
    if (imageLoading(child)) return true;
  return false;
}

// Waits until the window is on screen and every picture in it (its
// overlays included) has loaded or failed: what a screenshot should show.
inline bool settleForScreenshot(QQuickWindow* window, int timeoutMs = 20000) {
  if (!QTest::qWaitForWindowExposed(window, timeoutMs)) return false;
  QQuickItem* root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
  return spinUntil([&] { return !imageLoading(root); }, timeoutMs);
}

// Whether nothing in the window is moving towards a state of its own: no
// animation running, a Behavior's and a transition's included. One that loops
// for ever (a spinner, a pulse) never ends, so it does not count.
inline bool animationsAtRest(QQuickWindow* window) {
  // A delegate's or an overlay's objects may hang in the item tree alone, not
  // below the window's objects, so both trees are walked.
  QSet<const QObject*> seen;
  const std::function<bool(const QObject*)> atRest = [&](const QObject* at) {
    if (seen.contains(at)) return true;
    seen.insert(at);
    const bool moving =
        at->property("running").toBool() && !at->property("paused").toBool() &&
        ((at->inherits("QQuickAbstractAnimation") && at->property("loops").toInt() != -1) || at->inherits("QQuickTransition"));
    if (moving) return false;
    for (const QObject* child : at->children())
      if (!atRest(child)) return false;
    if (const auto* item = qobject_cast<const QQuickItem*>(at))
      for (const QQuickItem* child : item->childItems())
        if (!atRest(child)) return false;
    return true;
  };
  return atRest(window);
}

// Waits until the window has come to rest (see animationsAtRest) and every
// picture in it has loaded or failed: a screenshot then shows a state, not a
// moment of a change.
inline bool settleAtRest(QQuickWindow* window, int timeoutMs = 20000) {
  return spinUntil([&] { return animationsAtRest(window); }, timeoutMs) && settleForScreenshot(window, timeoutMs);
}

// Saves what the window shows as <folder>/<name>.png, making the folder.
inline bool saveScreenshot(QQuickWindow* window, const QString& folder, const QString& name) {
  QDir().mkpath(folder);
  return window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The same once its pictures have loaded; false when they do not.
inline bool saveSettledScreenshot(QQuickWindow* window, const QString& folder, const QString& name) {
  return settleForScreenshot(window) && saveScreenshot(window, folder, name);
}

// The text a column of text items shows, as copying joins it: each item's
// text after its "joinBefore" (what goes between it and the item above).
inline QString shownText(QObject* column) {
  auto* top = qobject_cast<QQuickItem*>(column);
  if (!top) return {};
  QList<QQuickItem*> pieces;
  const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
    for (QQuickItem* child : at->childItems()) {
      if (child->inherits("QQuickTextEdit"))
        pieces.append(child);
      else
        collect(child);
    }
  };
  collect(top);
  std::stable_sort(pieces.begin(), pieces.end(), [top](QQuickItem* a, QQuickItem* b) {
    return a->mapToItem(top, QPointF(0, 0)).y() < b->mapToItem(top, QPointF(0, 0)).y();
  });
  QString out;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += pieces.at(i)->property("joinBefore").toString();
    out += pieces.at(i)->property("text").toString();
  }
  return out;
}

// Clears the selection of every text item under the item.
inline void deselectAll(QObject* column) {
  auto* top = qobject_cast<QQuickItem*>(column);
  if (!top) return;
  const std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
    for (QQuickItem* child : at->childItems()) {
      if (child->inherits("QQuickTextEdit")) QMetaObject::invokeMethod(child, "deselect");
      visit(child);
    }
  };
  visit(top);
}

}  // namespace zorva::test
