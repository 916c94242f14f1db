/*
 * Sends notifications over D-Bus without blocking and routes clicks back to the data they were
 * shown with. A request goes out through send(), and its answer comes back through sent(), which
 * files the user info under the id the service gave. For requests with a replace key, at most one
 * call per key is in flight, because the next one needs the id from that answer. The close signal
 * drops what was kept for an id. A separate query to the bus itself tells whether the service has
 * an owner.
 */
#include "platform/DesktopNotifications.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {
const QString permissionRequestedKey = QStringLiteral("com.zorvanet.notificationPermissionRequested");
}

DesktopNotifications& DesktopNotifications::shared() {
  static DesktopNotifications* notifications = new DesktopNotifications(QDBusConnection::sessionBus());
  return *notifications;
}

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // Naming the service makes the bus deliver only signals sent by the
  // current owner of the notification service's name, not by any other peer.
  bus_.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
               SLOT(onActionInvoked(uint, QString)));
  bus_.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
               SLOT(onNotificationClosed(uint, uint)));
}

// Without a replace key a request is sent at once and leaves no trace in `keys_`. With one, say A,
// B and C come quickly: A is sent, B waits, C overwrites B. When A is answered with id 5, C goes
// out replacing 5, and B is never shown.
void DesktopNotifications::show(const QString& title, const QString& body, const QVariantMap& userInfo,
                                const QString& replaceKey) {
  const Request request{title, body, userInfo};
  if (!replaceKey.isEmpty()) {
    KeyState& state = keys_[replaceKey];
    // The id to replace is not known until the call in flight answers; the
    // newest request waits for it (an older waiting one is superseded).
    if (state.inFlight) {
      state.next = request;
      return;
    }
    state.inFlight = true;
  }
  send(request, replaceKey);
}

void DesktopNotifications::send(const Request& request, const QString& replaceKey) {
  // Zero tells the service to make a new notification. The id is read here, at sending time, so a
  // notification closed while the request waited is no longer named.
  uint replacesId = 0;
  if (!replaceKey.isEmpty())
    if (const std::optional<uint> onScreen = keys_.value(replaceKey).id) replacesId = *onScreen;
  QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("zorva")},
                          {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
  // The "default" action is what a click on the notification's body invokes, and onActionInvoked()
  // accepts no other key. The closing -1 leaves the display time to the service.
  call << QStringLiteral("Zorva") << replacesId << QStringLiteral("zorva") << request.title << request.body
       << QStringList{QStringLiteral("default"), QStringLiteral("Открыть")} << hints << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  const QVariantMap userInfo = request.userInfo;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, replaceKey, userInfo, replacesId](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            QDBusPendingReply<uint> reply = *w;
            if (reply.isError()) {
              logLine(QStringLiteral("⚠️ [Notifications] Could not show a notification: ") + reply.error().name());
              // A failed call must pass through here too: otherwise the key would stay in flight
              // and each later request under it would only wait.
              sent(replaceKey, userInfo, std::nullopt);
              return;
            }
            const uint id = reply.value();
            // The service may answer with a new id instead of the one to be replaced; the old id's
            // user info would then linger, so it goes. With equal ids the insert in sent()
            // overwrites it.
            if (replacesId != 0 && replacesId != id) userInfo_.remove(replacesId);
            sent(replaceKey, userInfo, id);
          });
}

// Settles one answered call; `id` is none when it failed. The key's earlier id survives a failure,
// since that notification may still be on screen and the next request can replace it.
void DesktopNotifications::sent(const QString& replaceKey, const QVariantMap& userInfo, std::optional<uint> id) {
  if (id) userInfo_.insert(*id, userInfo);
  if (!replaceKey.isEmpty()) {
    KeyState& state = keys_[replaceKey];
    if (id) state.id = id;
    state.inFlight = false;
    if (state.next) {
      // Copied out before the reset, which destroys the waiting request. The key is marked in
      // flight again before sending, so a further show() queues behind this one.
      const Request next = *state.next;
      state.next.reset();
      state.inFlight = true;
      send(next, replaceKey);
    } else if (!state.id) {
      // Nothing on screen and nothing waiting: the entry would hold no information, so the table
      // does not grow with failed keys.
      keys_.remove(replaceKey);
    }
  }
  if (id) Q_EMIT shown(*id);
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
  if (actionKey != QLatin1String("default")) return;
  const auto found = userInfo_.constFind(id);
  if (found == userInfo_.constEnd()) return;  // another program's notification
  Q_EMIT activated(found.value());
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
  // The bus reports closings of other programs' notifications as well; an id not kept here ends
  // the matter.
  if (!userInfo_.remove(id)) return;
  for (auto it = keys_.begin(); it != keys_.end();) {
    if (it->id == id) {
      it->id.reset();
      // While a replacement is in flight the entry has to stay: it holds the in-flight mark and
      // perhaps a waiting request. Only its id is cleared, and sent() fills in the new one.
      if (!it->inFlight) {
        it = keys_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

QCoro::Task<bool> DesktopNotifications::serviceAvailable() {
  QString error;
  const std::optional<bool> owned = co_await askServiceOwned(&error);
  // A bus that could not answer counts as no service.
  co_return owned.value_or(false);
}

QCoro::Task<std::optional<bool>> DesktopNotifications::askServiceOwned(QString* error) {
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("NameHasOwner"));
  call << serviceName;
  if (!bus_.isConnected()) {
    if (error) *error = QStringLiteral("no session bus");
    co_return std::nullopt;
  }
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  // The watcher is a child of this object and dies with it. A null guard after the wait therefore
  // means members must not be touched, and the coroutine leaves with none and no error text.
  QPointer<QDBusPendingCallWatcher> guard(watcher);
  // A call already finished would not emit the signal again, and waiting for it would never end.
  if (!watcher->isFinished()) co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
  if (!guard) co_return std::nullopt;
  watcher->deleteLater();
  const QDBusPendingReply<bool> reply = *watcher;
  if (reply.isError()) {
    if (error) *error = reply.error().name();
    co_return std::nullopt;
  }
  co_return reply.value();
}

QCoro::Task<bool> requestNotificationPermissionIfNeeded(DesktopNotifications& notifications, UserDefaults& defaults) {
  if (defaults.boolean(permissionRequestedKey).value_or(false)) co_return co_await notifications.serviceAvailable();
  // Stored before the wait, so a denied or failed request still counts as having asked.
  defaults.set(permissionRequestedKey, true);
  QString error;
  const std::optional<bool> granted = co_await notifications.askServiceOwned(&error);
  if (!granted) {
    logLine(QStringLiteral("❌ [TaskNotification] Permission request failed: ") + error);
    co_return false;
  }
  logLine(QStringLiteral("🔔 [TaskNotification] Permission ") +
          (*granted ? QStringLiteral("granted") : QStringLiteral("denied")));
  co_return *granted;
}

}  // namespace zorva
