#pragma once

#include "platform/ModifierWatcher.h"

#include <QHash>
#include <QSet>

#include <memory>

class QSocketNotifier;

namespace zorva {

// The keyboard of the X11 session: modifier changes read as XInput 2 raw
// key events on a connection of its own (read through a socket notifier, so
// the window never waits), and synthetic key presses through XTest on the
// same connection, so the app can tell its own paste from the user's keys.
class X11Keyboard : public ModifierWatcher, public PasteKeystroke {
  Q_OBJECT
 public:
  explicit X11Keyboard(QObject* parent = nullptr);
  ~X11Keyboard() override;

  // The one keyboard of the app.
  static X11Keyboard& shared();

  // Why the session cannot watch and type keys, in Russian; empty when it can
  // (an X11 display with the XInput 2 and XTest extensions).
  static QString unavailableReason();

  bool start() override;
  void stop() override;
  bool isRunning() const override { return watching_; }
  bool sendPaste() override;

  // One press and release of `keysym` through XTest (for tests and benchmarks).
  bool sendKey(unsigned long keysym);
  // The paste's keystroke on these key codes, whoever has the keyboard:
  // `keyCode` pressed and released while `modifierCode` is held. For tests
  // of a key the server refuses (a code outside its range).
  bool sendKeystroke(int modifierCode, int keyCode);

 private:
  bool open();
  void readEvents(bool ownInput);
  void settle();
  double serverSeconds(unsigned long time);

  struct Connection;
  std::unique_ptr<Connection> x_;
  QSocketNotifier* notifier_ = nullptr;
  bool watching_ = false;
  QHash<int, quint64> modifierKeys_;  // keycodes of modifier keys only
  QSet<int> held_;                    // modifier keycodes now down
  unsigned long lastTime_ = 0;
  quint64 wraps_ = 0;
};

}  // namespace zorva
