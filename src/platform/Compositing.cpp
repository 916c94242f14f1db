/*
 * Asks the X server who owns the default screen's compositing selection, and answers true wherever
 * there is no X11 display to ask.
 */
#include "platform/Compositing.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace zorva {

bool windowsComposited() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QGuiApplication::platformName() != QLatin1String("xcb")) return true;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return true;
  // Default screen 0 gives "_NET_WM_CM_S0"; the manager's ownership of that name is the whole
  // signal.
  const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.constData(), False);
  return selection != None && XGetSelectionOwner(display, selection) != None;
}

}  // namespace zorva
