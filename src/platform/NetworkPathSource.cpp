#include "platform/NetworkPathSource.h"

#include <QNetworkInformation>
#include <QTimer>

namespace zorva {

namespace {

class QtNetworkPathSource final : public NetworkPathSource {
 public:
  void start() override {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
    auto* info = QNetworkInformation::instance();
    if (!info) return;
    connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { report(); });
    connect(info, &QNetworkInformation::transportMediumChanged, this, [this] { report(); });
    // The first update arrives after start, as with any path monitor.
    QTimer::singleShot(0, this, [this] { report(); });
  }

 private:
  void report() {
    auto* info = QNetworkInformation::instance();
    if (!info) return;
    // A backend that cannot tell says nothing; the app then keeps assuming it is online.
    if (info->reachability() == QNetworkInformation::Reachability::Unknown) return;
    NetworkPath path;
    // Only "online" counts: site, local or disconnected all mean the service is out of reach.
    path.satisfied = info->reachability() == QNetworkInformation::Reachability::Online;
    const auto medium = info->transportMedium();
    path.usesWifi = medium == QNetworkInformation::TransportMedium::WiFi;
    path.usesCellular = medium == QNetworkInformation::TransportMedium::Cellular;
    path.usesEthernet = medium == QNetworkInformation::TransportMedium::Ethernet;
    Q_EMIT pathUpdated(path);
  }
};

}  // namespace

std::unique_ptr<NetworkPathSource> NetworkPathSource::createSystem() {
  return std::make_unique<QtNetworkPathSource>();
}

}  // namespace zorva
