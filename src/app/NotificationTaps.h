#pragma once

#include <QObject>
#include <QVariantMap>

namespace zorva {

class DeepLinkHandler;
class DesktopNotifications;

// What a click on one of the app's desktop notifications does: its user info
// goes to the tap routing (an agent session is announced, a chat id is left
// for the main window), and the window comes to the front.
class NotificationTaps : public QObject {
  Q_OBJECT
 public:
  // The app's own: clicks on the shared desktop notifications, chat links to the shared link.
  static NotificationTaps& shared();

  NotificationTaps(DesktopNotifications& notifications, DeepLinkHandler& deepLinks, QObject* parent = nullptr);

 Q_SIGNALS:
  // After the tap was routed: the main window comes to the front.
  void tapped(const QVariantMap& userInfo);

 private:
  DeepLinkHandler& deepLinks_;
};

}  // namespace zorva
