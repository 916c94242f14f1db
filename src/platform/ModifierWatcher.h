#pragma once

#include <QObject>

namespace zorva {

// A system-wide watcher of the keyboard's modifier keys. It reports the
// modifier flags after every change of a modifier key and, for every other
// key, only that one went down: which key it was is never known past the
// watcher's first look at the event, so typed text cannot leak from here.
class ModifierWatcher : public QObject {
  Q_OBJECT
 public:
  // The flag bits reported, one per kind of modifier (left and right alike).
  static constexpr quint64 shiftFlag = 0x20000;
  static constexpr quint64 controlFlag = 0x40000;
  static constexpr quint64 altFlag = 0x80000;
  static constexpr quint64 superFlag = 0x100000;

  using QObject::QObject;

  // Whether watching began (false: no X11 session or no XInput 2).
  virtual bool start() = 0;
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;

 Q_SIGNALS:
  // `seconds` is the input system's own time of the change, so the gap
  // between two presses does not depend on when the app got to them.
  // `ownInput` marks changes the app itself sent (its synthetic paste).
  void modifiersChanged(quint64 flags, double seconds, bool ownInput);
  void otherKeyPressed(bool ownInput);
};

// Sends the paste keystroke (Ctrl+V) to the window in front.
class PasteKeystroke {
 public:
  virtual ~PasteKeystroke() = default;
  // Whether the keystroke was sent.
  virtual bool sendPaste() = 0;
};

}  // namespace zorva
