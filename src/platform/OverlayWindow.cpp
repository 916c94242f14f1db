#include "platform/OverlayWindow.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace zorva {

namespace {

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(name.size()), name.constData()), nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t value = reply->atom;
  std::free(reply);
  return value;
}

void setAtoms(xcb_connection_t* c, xcb_window_t window, const QByteArray& property, const QList<QByteArray>& names) {
  QList<xcb_atom_t> atoms;
  for (const QByteArray& name : names) {
    if (const xcb_atom_t a = atom(c, name); a != XCB_ATOM_NONE) atoms.append(a);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, property), XCB_ATOM_ATOM, 32, quint32(atoms.size()),
                      atoms.constData());
}

// Written on the unmapped window just before it is mapped: the X11 platform
// keeps a state it finds there and adds its own. The window manager never
// reads them for an override-redirect window, but compositors do (shadows
// and effects by window type), as do managers the window is handed to when
// the platform cannot bypass them.
void apply(QWindow& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  const auto id = xcb_window_t(window.winId());
  setAtoms(c, id, QByteArrayLiteral("_NET_WM_WINDOW_TYPE"), {QByteArrayLiteral("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
  setAtoms(c, id, QByteArrayLiteral("_NET_WM_STATE"),
           {QByteArrayLiteral("_NET_WM_STATE_ABOVE"), QByteArrayLiteral("_NET_WM_STATE_STICKY"),
            QByteArrayLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QByteArrayLiteral("_NET_WM_STATE_SKIP_PAGER")});
  // Every desktop: window managers without the sticky state (openbox) read
  // only this, and would keep the overlay on the desktop it was shown on.
  const quint32 allDesktops = 0xFFFFFFFF;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, QByteArrayLiteral("_NET_WM_DESKTOP")), XCB_ATOM_CARDINAL,
                      32, 1, &allDesktops);
  xcb_flush(c);
}

class AboveOtherApplications : public QObject {
 public:
  using QObject::QObject;

 protected:
  // A window's show event comes before the platform maps it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) apply(*static_cast<QWindow*>(watched));
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void keepWindowAboveOtherApplications(QWindow& window) {
  static const char* const marker = "_zorva_above_other_applications";
  if (window.property(marker).toBool()) return;
  window.setProperty(marker, true);
  // Out of the window manager's hands (override-redirect): managers put an
  // active fullscreen window above every window they manage, "above" ones
  // included, and some keep a window on one desktop whatever it asks. An
  // override-redirect window is on every desktop and over managed windows.
  // It never takes the focus from the window manager either.
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    window.setFlags(window.flags() | Qt::X11BypassWindowManagerHint);
  window.installEventFilter(new AboveOtherApplications(&window));
  if (window.isVisible()) apply(window);
}

}  // namespace zorva
