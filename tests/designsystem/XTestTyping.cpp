/*
 * Sends fake key events over an X connection of its own, opened in the constructor and closed in
 * the destructor; typeWith needs that connection open.
 */
#include "XTestTyping.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

XTestTyping::XTestTyping() : display_(XOpenDisplay(nullptr)) {}

XTestTyping::~XTestTyping() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void XTestTyping::typeWith(unsigned modifierKeyCode, unsigned keyCode) {
  auto* d = static_cast<Display*>(display_);
  XTestFakeKeyEvent(d, modifierKeyCode, True, CurrentTime);
  XTestFakeKeyEvent(d, keyCode, True, CurrentTime);
  XTestFakeKeyEvent(d, keyCode, False, CurrentTime);
  XTestFakeKeyEvent(d, modifierKeyCode, False, CurrentTime);
  // Xlib buffers requests, so without this flush the events could wait in this process.
  XFlush(d);
}
