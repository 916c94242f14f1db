#include "DictationTestSupport.h"
#include "dictation/DictationOverlay.h"
#include "dictationviewmodel/DictationOverlayViewModel.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtQml/qqmlextensionplugin.h>

#include <xcb/xcb.h>

#include <cstdlib>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)

using namespace zorva;

namespace {

xcb_connection_t* xcb() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(xcb(), xcb_intern_atom(xcb(), 0, quint16(qstrlen(name)), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

// A property's 32-bit items; none when the window lacks it.
QList<quint32> windowProperty(xcb_window_t window, xcb_atom_t name) {
  auto* reply = xcb_get_property_reply(xcb(), xcb_get_property(xcb(), 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                       nullptr);
  QList<quint32> items;
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) items.append(data[i]);
  }
  std::free(reply);
  return items;
}

}  // namespace

class TestDictationX11 : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { QVERIFY2(xcb(), "needs an X11 display (run through scripts/with-xvfb)"); }

  // The overlay is a notice of the desktop, not a tool window of the app: a
  // window manager that hides an inactive app's tool windows keeps it in view.
  void overlayStaysAboveOtherApplications() {
    DictationOverlayViewModel vm(nullptr);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Zorva/Dictation/DictationOverlayWindow.qml")));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(&vm)}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    QVERIFY2(window, qPrintable(component.errorString()));
    QVERIFY(xcb());

    const auto id = xcb_window_t(window->winId());
    const QList<quint32> wanted{atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    for (int showing = 0; showing < 2; ++showing) {
      vm.show(OverlayDisplayState::recording());
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QCOMPARE(windowProperty(id, atom("_NET_WM_WINDOW_TYPE")), QList<quint32>{atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
      const QList<quint32> state = windowProperty(id, atom("_NET_WM_STATE"));
      for (const quint32 a : wanted) QVERIFY2(state.contains(a), qPrintable(QString::number(showing)));
      QVERIFY(windowProperty(id, XCB_ATOM_WM_TRANSIENT_FOR).isEmpty());
      // WM_HINTS: the input field (second item) is false, so it never takes the focus.
      const QList<quint32> hints = windowProperty(id, XCB_ATOM_WM_HINTS);
      QVERIFY(hints.size() >= 2 && (hints[0] & 1) && hints[1] == 0);

      // A window manager drops the state of a withdrawn window; the next
      // showing must bring it back.
      vm.hide();
      QTRY_VERIFY(!window->isVisible());
      xcb_delete_property(xcb(), id, atom("_NET_WM_STATE"));
      QVERIFY(!windowProperty(id, atom("_NET_WM_STATE")).contains(atom("_NET_WM_STATE_STICKY")));
    }
  }
};

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  TestDictationX11 test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_dictation_x11.moc"
