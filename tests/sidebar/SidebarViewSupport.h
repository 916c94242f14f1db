#pragma once

// The sidebar's views loaded over a sidebar fixture, for the view tests: the
// host QML (a window with HomeView and the sidebar) given by the test, and
// helpers to find, click, tab to and photograph what it shows.

#include "SidebarTestSupport.h"
#include "../mainwindow/QuickItems.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zorva::test {

class SidebarViewHost {
 protected:
  explicit SidebarViewHost(const char* hostQml) : hostQml_(hostQml) {}

  SidebarFixture f;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  // Loads the host with the fixture's window and sidebar, and waits until the
  // window is active and has loaded its chat data.
  void open(QSize size = QSize(1200, 800)) {
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(f.controller.get())},
                                  {QStringLiteral("sidebar"), QVariant::fromValue(f.sidebar.get())}});
    engine->loadData(hostQml_);
    QVERIFY(!engine->rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QVERIFY(window);
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(spinUntil([&] { return window->isActive(); }));
    QVERIFY(spinUntil([&] { return f.controller->didBootstrapChatData(); }));
  }
  void closeView() {
    engine.reset();
    window = nullptr;
  }
  QQuickItem* item(const QString& name) {
    QQuickItem* found = findItem(window->contentItem(), name);
    if (!found && window->contentItem()->parentItem()) found = findItem(window->contentItem()->parentItem(), name);
    return found;
  }
  // The drawn row of a line (the loader's item).
  QQuickItem* row(const QString& key) {
    QQuickItem* line = item(QStringLiteral("row:") + key);
    return line && !line->childItems().isEmpty() ? line->childItems().first() : nullptr;
  }
  void click(QQuickItem* it, Qt::MouseButton button = Qt::LeftButton) {
    QVERIFY(it);
    const QPointF centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseMove(window, centre.toPoint());
    QTest::mouseClick(window, button, {}, centre.toPoint());
  }
  void screenshot(const QString& name) {
    QTest::qWait(300);
    const QString dir = QStringLiteral(ZORVA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
  }
  // Tab until `there` holds.
  bool tabUntil(const std::function<bool()>& there, int limit = 40) {
    for (int i = 0; i < limit; ++i) {
      if (there()) return true;
      QTest::keyClick(window, Qt::Key_Tab);
    }
    return there();
  }
  // Tab until `key`'s row has the keyboard focus.
  bool tabTo(const QString& key) {
    return tabUntil([&] {
      QQuickItem* target = row(key);
      return target && target->hasActiveFocus();
    });
  }
  void typeText(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QGuiApplication::sendEvent(window, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QGuiApplication::sendEvent(window, &release);
    }
  }

 private:
  const char* hostQml_;
};

}  // namespace zorva::test
