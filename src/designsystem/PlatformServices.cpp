/*
 * Supplies the shared activity manager and an event filter that calls onClose when an attached
 * window receives an accepted close event.
 */
#include "designsystem/PlatformServices.h"

#include <QEvent>

namespace zorva::design {

LiveActivityManager& LiveActivityManager::shared() {
  static LiveActivityManager instance;
  return instance;
}

void ModalWindowDelegate::attach(QWindow* window) {
  if (window) window->installEventFilter(this);
}

bool ModalWindowDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && event->isAccepted()) {
    if (onClose) onClose();
  }
  // The base returns false, so the window still gets the event.
  return QObject::eventFilter(watched, event);
}

}  // namespace zorva::design
