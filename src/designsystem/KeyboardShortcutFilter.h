#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QKeyEvent;

namespace zorva::design {

// Catches one key combination for the whole application, also while a text
// field has the keyboard focus: a matching key press runs the action and goes
// no further; every other event passes on unchanged.
//
// The key is matched by its physical position (the key that carries the letter
// on a US keyboard), so the shortcut works whatever layout is active, Russian
// included. The modifiers must be exactly the required set of Shift, Ctrl, Alt
// and Meta; Caps Lock, Num Lock and the keypad flag are ignored.
class KeyboardShortcutFilter : public QObject {
  Q_OBJECT
 public:
  using Action = std::function<void()>;

  explicit KeyboardShortcutFilter(QObject* parent = nullptr);
  ~KeyboardShortcutFilter() override;

  // Reads `key` and `modifiers` once and starts watching the key presses that
  // reach `target` (the application object unless given). A key that is not
  // one letter a to z or one of , . / ; [ ] matches nothing. Installing again replaces the earlier watch.
  void install(Action action, const QString& key, Qt::KeyboardModifiers modifiers, QObject* target = nullptr);
  void uninstall();
  bool isInstalled() const { return !target_.isNull(); }

  // Replaces the action; the key and modifiers stay as installed.
  void setAction(Action action) { action_ = std::move(action); }

  bool matches(const QKeyEvent& event) const;

  // The keyboard's scan code (XKB keycode) of a letter's or punctuation key's
  // key on a US keyboard, after lower-casing; none for anything else.
  static std::optional<quint32> physicalKeyCode(const QString& key);

  // The other way: the Qt key (Qt::Key_A…, Qt::Key_Comma…) a US keyboard has
  // at a letter's or punctuation key's scan code; 0 for any other key.
  static int usKeyAt(quint32 keyCode);

  // "command" (Ctrl on this desktop), "shift", "option" (Alt) and "control"
  // (Meta); other names are ignored.
  static Qt::KeyboardModifiers modifiersFromNames(const QStringList& names);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Action action_ = [] {};
  QPointer<QObject> target_;
  std::optional<quint32> targetKeyCode_;
  int targetQtKey_ = 0;
  Qt::KeyboardModifiers requiredFlags_;
};

}  // namespace zorva::design
