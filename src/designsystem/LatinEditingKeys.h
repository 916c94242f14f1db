#pragma once

#include <QObject>

class QKeyEvent;

namespace zorva::design {

// Makes the editing shortcuts (Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+A, Ctrl+Z…) work
// on a layout without Latin letters, Russian included.
//
// Qt's text fields, and the app's own handlers that ask QKeyEvent::matches,
// compare the key symbol: on a Russian-only layout Ctrl+V arrives as Ctrl+М
// and matches nothing. Watching the whole application, a key event with Ctrl
// whose key is not a Latin one is sent again, to the same receiver, as the
// key a US keyboard has at the same physical position; the original goes no
// further. Events with a Latin key (any Latin layout, German's swapped Z and
// Y included) and events without Ctrl pass on unchanged.
class LatinEditingKeys : public QObject {
  Q_OBJECT
 public:
  // Watches `target` (the application object unless given).
  explicit LatinEditingKeys(QObject* target = nullptr, QObject* parent = nullptr);
  ~LatinEditingKeys() override;

  // The Qt key to send in place of `event`'s, or 0 to leave it alone.
  static int latinKeyFor(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QObject* target_;
};

}  // namespace zorva::design
