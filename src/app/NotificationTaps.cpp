/*
 * Hands each activated notification's user info to the tap routing and then emits tapped, so
 * listeners run only once the routing call has returned.
 */
#include "app/NotificationTaps.h"

#include "app/DeepLinkHandler.h"
#include "platform/DesktopNotifications.h"

namespace zorva {

NotificationTaps& NotificationTaps::shared() {
  // Created on first use and never deleted, so no destructor runs at exit.
  static NotificationTaps* taps = new NotificationTaps(DesktopNotifications::shared(), DeepLinkHandler::shared());
  return *taps;
}

NotificationTaps::NotificationTaps(DesktopNotifications& notifications, DeepLinkHandler& deepLinks, QObject* parent)
    : QObject(parent), deepLinks_(deepLinks) {
  connect(&notifications, &DesktopNotifications::activated, this, [this](const QVariantMap& userInfo) {
    TaskNotificationRouting::handleTap(userInfo, deepLinks_);
    Q_EMIT tapped(userInfo);
  });
}

}  // namespace zorva
