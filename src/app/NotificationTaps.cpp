#include "app/NotificationTaps.h"

#include "app/DeepLinkHandler.h"
#include "platform/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zorva {

namespace {
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
}

NotificationTaps& NotificationTaps::shared() {
  static NotificationTaps* taps = new NotificationTaps(QDBusConnection::sessionBus(), DeepLinkHandler::shared());
  return *taps;
}

NotificationTaps::NotificationTaps(QDBusConnection bus, DeepLinkHandler& deepLinks, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), deepLinks_(deepLinks) {
  // Naming the service makes the bus deliver only signals sent by the
  // current owner of the notification service's name, not by any other peer.
  bus_.connect(serviceName, objectPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  bus_.connect(serviceName, objectPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(onNotificationClosed(uint, uint)));
}

void NotificationTaps::show(const QString& title, const QString& body, const QVariantMap& userInfo) {
  QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, kInterface, QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("zorva")}};
  call << QStringLiteral("Zorva") << uint(0) << QStringLiteral("zorva") << title << body
       << QStringList{QStringLiteral("default"), QStringLiteral("Открыть")} << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, userInfo](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) {
      logLine(u"⚠️ [Notifications] Could not show a notification: %1", reply.error().name());
      return;
    }
    remember(reply.value(), userInfo);
    Q_EMIT shown(reply.value());
  });
}

void NotificationTaps::remember(uint id, const QVariantMap& userInfo) { userInfo_.insert(id, userInfo); }

void NotificationTaps::onActionInvoked(uint id, const QString& actionKey) {
  if (actionKey != QLatin1String("default")) return;
  const auto found = userInfo_.constFind(id);
  if (found == userInfo_.constEnd()) return;  // another program's notification
  const QVariantMap userInfo = found.value();
  tasknotificationrouting::handleTap(userInfo, deepLinks_);
  Q_EMIT tapped(userInfo);
}

void NotificationTaps::onNotificationClosed(uint id, uint) { userInfo_.remove(id); }

}  // namespace zorva
