#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class UserDefaults;

// The app's desktop notifications, over the freedesktop notification service
// on the session bus. A notification may carry a replace key: a later one with
// the same key takes the earlier one's place on screen instead of piling up.
// A click is acted on only when the notification service itself reports it
// (the bus delivers the signal only from the current owner of the service's
// name) and only for a notification this process showed; what it carries is
// the user info kept here when it was shown, never anything from the signal.
class DesktopNotifications : public QObject {
  Q_OBJECT
 public:
  static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
  static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
  static inline const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");

  // The app's own, on the session bus.
  static DesktopNotifications& shared();

  explicit DesktopNotifications(QDBusConnection bus, QObject* parent = nullptr);

  // Shows a notification at once, with the desktop's default sound; a click
  // reports `userInfo` through activated(). With a `replaceKey`, it replaces
  // the last one shown under that key while that one is still on screen.
  void show(const QString& title, const QString& body, const QVariantMap& userInfo, const QString& replaceKey = {});

  bool isShown(uint id) const { return userInfo_.contains(id); }

  // Whether a notification service runs on the bus (the desktop's stand-in
  // for a permission to notify). Never fails.
  QCoro::Task<bool> serviceAvailable();
  // The same, or none (with the bus's error name) when the bus could not say.
  QCoro::Task<std::optional<bool>> askServiceOwned(QString* error);

 Q_SIGNALS:
  // The service took a notification and gave it this id.
  void shown(uint id);
  // The user clicked one of this process's notifications.
  void activated(const QVariantMap& userInfo);

 private Q_SLOTS:
  void onActionInvoked(uint id, const QString& actionKey);
  void onNotificationClosed(uint id, uint reason);

 private:
  struct Request {
    QString title;
    QString body;
    QVariantMap userInfo;
  };
  struct KeyState {
    std::optional<uint> id;        // the one on screen under this key
    bool inFlight = false;         // a Notify call for this key awaits its id
    std::optional<Request> next;   // the newest request made meanwhile
  };

  void send(const Request& request, const QString& replaceKey);
  void sent(const QString& replaceKey, const QVariantMap& userInfo, std::optional<uint> id);

  QDBusConnection bus_;
  QHash<uint, QVariantMap> userInfo_;
  QHash<QString, KeyState> keys_;
};

// Asks for leave to show notifications once per installation: the first call
// records that it asked ("com.zorvanet.notificationPermissionRequested") and
// reports the answer in the log; later calls only check. On this desktop the
// answer is whether a notification service is running.
QCoro::Task<bool> requestNotificationPermissionIfNeeded(DesktopNotifications& notifications, UserDefaults& defaults);

}  // namespace zorva
