#pragma once

#include <QObject>

#include <memory>

namespace zorva {

struct NetworkPath {
  bool satisfied = false;
  bool usesWifi = false;
  bool usesCellular = false;
  bool usesEthernet = false;
};

// Reports the computer's network path: one update soon after start() and one
// per change. A machine with no way to tell (no reachability backend) sends
// nothing, so its users keep assuming they are online.
class NetworkPathSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void start() = 0;

  // The desktop's own source (Qt's network information backends).
  static std::unique_ptr<NetworkPathSource> createSystem();

 Q_SIGNALS:
  void pathUpdated(const zorva::NetworkPath& path);
};

}  // namespace zorva
