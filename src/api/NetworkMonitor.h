#pragma once

#include "platform/NetworkPathSource.h"

#include <QObject>
#include <QString>

#include <memory>

namespace zorva {

// Follows the network path and announces going online and offline through
// the notification centre. Starts monitoring when created; lives for the
// whole process.
class NetworkMonitor : public QObject {
  Q_OBJECT
 public:
  static NetworkMonitor& shared();

  explicit NetworkMonitor(std::unique_ptr<NetworkPathSource> source, QObject* parent = nullptr);

  bool isConnected() const { return isConnected_; }
  QString connectionType() const { return connectionType_; }

 Q_SIGNALS:
  // Fires on every path update, also when nothing changed.
  void changed();

 private:
  void apply(const NetworkPath& path);

  bool isConnected_ = true;
  QString connectionType_ = QStringLiteral("Unknown");
  std::unique_ptr<NetworkPathSource> source_;
};

}  // namespace zorva
