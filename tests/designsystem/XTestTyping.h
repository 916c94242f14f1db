#pragma once

// Key presses typed on the X server the test runs on, through XTest, by
// keycode: the layout then decides what they mean, as for a person's keys.
// Kept apart from Qt's headers, which Xlib's macros would clash with.
class XTestTyping {
 public:
  XTestTyping();
  ~XTestTyping();
  XTestTyping(const XTestTyping&) = delete;
  XTestTyping& operator=(const XTestTyping&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  // Presses and releases `keyCode` while `modifierKeyCode` is held.
  void typeWith(unsigned modifierKeyCode, unsigned keyCode);

 private:
  void* display_ = nullptr;
};
