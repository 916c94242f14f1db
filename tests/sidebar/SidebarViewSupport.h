#pragma once

// The sidebar's views loaded over a sidebar fixture, for the view tests: a
// window with HomeView and the sidebar with the sheets it presents, as the app
// plugs them in, and helpers to find, click, tab to and photograph what it
// shows. Include it in one file per test program (it imports the plugins).

#include "support/TestSupport.h"
#include "SidebarTestSupport.h"
#include "support/WebEngineTestSupport.h"
#include "support/QuickTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)

namespace zorva::test {

class SidebarViewHost {
 protected:
  // The window as the app builds it, with the fixture's window state and sidebar.
  static inline const char* const hostQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Main
import Zorva.Projects
import Zorva.Git
Window {
    id: window
    property MainWindowController controller
    property SidebarController sidebar
    width: 1200
    height: 800
    visible: true
    ProjectsViewModel { id: projects }
    HomeView {
        anchors.fill: parent
        controller: window.controller
        sidebarContent: Component {
            SidebarView {
                id: sidebarView
                sidebar: window.sidebar
                createProjectSheet: Component { CreateProjectSheet { viewModel: projects } }
                cloneRepoSheet: Component { CloneRepoSheet { form: sidebarView.sidebar.sheets.cloneSheet } }
                importProjectSheet: Component { ImportProjectSheet { form: sidebarView.sidebar.sheets.importSheet } }
            }
        }
    }
}
)";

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
    engine->loadData(hostQml);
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
  // At the row's place once the list is laid out: rows just added above it
  // move it with the next frame, and a click before that lands on another.
  void click(QQuickItem* it, Qt::MouseButton button = Qt::LeftButton) {
    QVERIFY(it);
    polishWindow(window);
    const QPointF centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseMove(window, centre.toPoint());
    QTest::mouseClick(window, button, {}, centre.toPoint());
  }
  void screenshot(const QString& name) {
    QVERIFY(saveSettledScreenshot(window, test::screenshotDir(), name));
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
};

}  // namespace zorva::test
