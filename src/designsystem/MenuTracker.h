#pragma once

#include <QObject>
#include <QSet>

namespace zorva {

// Which of the application's pop-up menus are open. Every menu reports its
// opening and closing here, so controls can tell that some menu is open
// (tooltips stay hidden meanwhile) and that one has just closed (hover
// states are cleared, since the pointer left them for the menu).
class MenuTracker : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool anyOpen READ anyOpen NOTIFY anyOpenChanged)
 public:
  static MenuTracker& shared();
  explicit MenuTracker(QObject* parent = nullptr);

  bool anyOpen() const { return !open_.isEmpty(); }
  // A menu began tracking; reporting the same menu twice counts once.
  Q_INVOKABLE void menuOpened(QObject* menu);
  // A menu ended tracking; a destroyed open menu ends too.
  Q_INVOKABLE void menuClosed(QObject* menu);

 Q_SIGNALS:
  void anyOpenChanged();
  void menuBegan();
  void menuEnded();

 private:
  QSet<QObject*> open_;
};

}  // namespace zorva
