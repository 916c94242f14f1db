/*
 * Turns path reports from the platform source into a connected flag, a connection kind and two
 * notifications. Reports are queued to this object's thread, where apply() stores the new state,
 * emits changed() and posts a notification if the flag flipped. The flag begins as true, so a
 * first report without a connection is announced as going offline, while a satisfied one posts
 * nothing.
 */
#include "api/NetworkMonitor.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>

namespace zorva {

NetworkMonitor& NetworkMonitor::shared() {
  static NetworkMonitor* monitor = new NetworkMonitor(NetworkPathSource::createSystem());
  return *monitor;
}

NetworkMonitor::NetworkMonitor(std::unique_ptr<NetworkPathSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
  // Queued: updates are applied on this object's (the main) thread whatever thread reports them.
  connect(source_.get(), &NetworkPathSource::pathUpdated, this, &NetworkMonitor::apply, Qt::QueuedConnection);
  // Started after the connect, so a path reported during the start is not missed.
  source_->start();
}

void NetworkMonitor::apply(const NetworkPath& path) {
  const bool previous = isConnected_;
  QString kind = QStringLiteral("Unknown");
  // The first match wins: a path using both Wi-Fi and Ethernet is "WiFi".
  if (path.usesWifi) kind = QStringLiteral("WiFi");
  else if (path.usesCellular) kind = QStringLiteral("Cellular");
  else if (path.usesEthernet) kind = QStringLiteral("Ethernet");

  // Stored before the signal and the posts, so listeners that ask this object read the new state.
  isConnected_ = path.satisfied;
  connectionType_ = kind;
  Q_EMIT changed();

  if (path.satisfied && !previous) {
    logLine(u"📡 [NetworkMonitor] 🟢 Online (%1)", kind);
    NotificationCenter::defaultCenter().post(notifications::networkDidBecomeAvailable);
  } else if (!path.satisfied && previous) {
    logLine(QStringLiteral("📡 [NetworkMonitor] 🔴 Offline"));
    NotificationCenter::defaultCenter().post(notifications::networkDidBecomeUnavailable);
  }
}

}  // namespace zorva
