/*
 * Keeps the set of open menus and signals each accepted opening and closing, with anyOpenChanged
 * sent only when the set stops or starts being empty.
 */
#include "designsystem/MenuTracker.h"

namespace zorva {

MenuTracker& MenuTracker::shared() {
  static MenuTracker tracker;
  return tracker;
}

MenuTracker::MenuTracker(QObject* parent) : QObject(parent) {}

void MenuTracker::menuOpened(QObject* menu) {
  if (!menu || open_.contains(menu)) return;
  const bool wasOpen = anyOpen();
  open_.insert(menu);
  connect(menu, &QObject::destroyed, this, [this, menu] { menuClosed(menu); });
  Q_EMIT menuBegan();
  if (!wasOpen) Q_EMIT anyOpenChanged();
}

void MenuTracker::menuClosed(QObject* menu) {
  if (!open_.remove(menu)) return;
  // Without this, a menu opened again would gather one more connection per opening.
  disconnect(menu, &QObject::destroyed, this, nullptr);
  Q_EMIT menuEnded();
  if (!anyOpen()) Q_EMIT anyOpenChanged();
}

}  // namespace zorva
