#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

namespace zorva {

// The runtime's status as the screens show it.
struct AgentStatus {
  enum class Kind { error, stopped, starting, running };
  Kind kind = Kind::stopped;
  QString message;  // the error's text

  static AgentStatus error(const QString& message) { return {Kind::error, message}; }
  static AgentStatus stopped() { return {Kind::stopped, {}}; }
  static AgentStatus starting() { return {Kind::starting, {}}; }
  static AgentStatus running() { return {Kind::running, {}}; }
  bool operator==(const AgentStatus& other) const {
    return kind == other.kind && (kind != Kind::error || message == other.message);
  }
};

class AgentProcessError : public std::exception {
 public:
  const char* what() const noexcept override { return "Node.js binary not found"; }
};

// Holds whether the agent runtime is ready. The runtime runs once per message,
// so "starting" it only checks that it is installed. Lives on the UI thread;
// the check itself runs in the background.
class AgentProcessManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
 public:
  static AgentProcessManager& shared();
  // `isInstalled` answers whether the runtime can run; the gateway's check by default.
  explicit AgentProcessManager(std::function<QCoro::Task<bool>()> isInstalled = {}, QObject* parent = nullptr);

  const AgentStatus& status() const { return status_; }
  QString errorText() const { return status_.kind == AgentStatus::Kind::error ? status_.message : QString(); }

  // Throws AgentProcessError when the runtime is not installed.
  QCoro::Task<void> start();
  void stop();

 Q_SIGNALS:
  void statusChanged();

 private:
  void setStatus(const AgentStatus& status);

  AgentStatus status_;
  std::function<QCoro::Task<bool>()> isInstalled_;
};

}  // namespace zorva
