#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zorva {

class DeepLinkHandler;

// The app's desktop notifications over the freedesktop notification service,
// and what a click on one of them does: the notification's user info goes to
// the tap routing (a chat id is left for the main window). Only clicks the
// notification service itself reports, on notifications this process showed,
// are acted on.
class NotificationTaps : public QObject {
  Q_OBJECT
 public:
  static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

  // The app's own, on the session bus, routing chat links to the shared link.
  static NotificationTaps& shared();

  NotificationTaps(QDBusConnection bus, DeepLinkHandler& deepLinks, QObject* parent = nullptr);

  // Shows a notification whose click routes `userInfo`; `shown` gets its id.
  void show(const QString& title, const QString& body, const QVariantMap& userInfo);
  // Routes clicks on a notification shown by other means.
  void remember(uint id, const QVariantMap& userInfo);
  bool isRemembered(uint id) const { return userInfo_.contains(id); }

 Q_SIGNALS:
  void shown(uint id);
  // After the tap was routed: the main window comes to the front.
  void tapped(const QVariantMap& userInfo);

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString& actionKey);
  void onNotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  DeepLinkHandler& deepLinks_;
  QHash<uint, QVariantMap> userInfo_;
};

}  // namespace zorva
