// Whether the desktop composites, on a real X server: none at first, then a
// stand-in compositing manager takes the screen's selection, then lets it go;
// and a window with clear parts cut to its rounded panel while there is none.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "support/TestSupport.h"
#include "platform/Compositing.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

// After Qt's headers: Xlib's macros would clash with them.
#include <X11/Xlib.h>

class CompositingTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void followsTheCompositingManager() {
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs a real X server");
    QVERIFY(!zorva::windowsComposited());

    // A window with clear parts round a rounded panel: cut to the panel.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Zorva.Ui
Window {
    width: 240; height: 80; visible: true
    color: "transparent"
    property alias shape: shape
    Rectangle { id: panel; x: 10; y: 10; width: 200; height: 44; radius: 22; color: "black" }
    WindowShape { id: shape; target: panel; radius: panel.radius }
}
)", QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject* shape = root->property("shape").value<QObject*>();
    QTRY_VERIFY(shape->property("shaped").toBool());
    QVERIFY(window->mask().contains(QPoint(110, 32)));   // the panel's middle
    QVERIFY(!window->mask().contains(QPoint(12, 12)));   // its rounded corner
    QVERIFY(!window->mask().contains(QPoint(225, 70)));  // the clear rest

    // What a compositing manager does as it starts: own "_NET_WM_CM_S<screen>".
    Display* display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const int screen = DefaultScreen(display);
    const Window manager = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    XSetSelectionOwner(display, XInternAtom(display, name.constData(), 0), manager, CurrentTime);
    XSync(display, 0);
    QVERIFY(zorva::windowsComposited());
    // Shown again, the window draws its clear parts itself: no shape.
    window->hide();
    window->show();
    QTRY_VERIFY(!shape->property("shaped").toBool());
    QVERIFY(window->mask().isEmpty());

    // And as it ends.
    XDestroyWindow(display, manager);
    XCloseDisplay(display);
    QTRY_VERIFY(!zorva::windowsComposited());
  }
};

ZORVA_GUI_TEST_MAIN(CompositingTest)
#include "tst_compositing.moc"
