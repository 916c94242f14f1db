/*
 * Tracks whether the agent can run and tells listeners through statusChanged. start() moves the
 * status to starting, awaits the installed check, then sets running or error; stop() only resets
 * the status and ends no process.
 */
#include "agent/AgentProcessManager.h"

#include "agent/AgentGatewayClient.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>

namespace zorva {

AgentProcessManager& AgentProcessManager::shared() {
  static AgentProcessManager* manager = [] {
    auto* m = new AgentProcessManager();
    // The first call may come from another thread; the move makes the object's queued events run
    // on the application's thread.
    if (QCoreApplication::instance()) m->moveToThread(QCoreApplication::instance()->thread());
    return m;
  }();
  return *manager;
}

AgentProcessManager::AgentProcessManager(std::function<QCoro::Task<bool>()> isInstalled, QObject* parent)
    : QObject(parent), isInstalled_(std::move(isInstalled)) {
  if (!isInstalled_) isInstalled_ = [] { return AgentGatewayClient::shared().health(); };
}

void AgentProcessManager::setStatus(const AgentStatus& status) {
  status_ = status;
  Q_EMIT statusChanged();
}

QCoro::Task<void> AgentProcessManager::start() {
  QPointer<AgentProcessManager> self(this);
  setStatus(AgentStatus::starting());
  const bool installed = co_await isInstalled_();
  // The manager may be destroyed during the check, so no member is touched before this test.
  if (!self) co_return;
  if (installed) {
    setStatus(AgentStatus::running());
    logLine(QStringLiteral("[AgentProcessManager] Agent ready (CLI mode)"));
    co_return;
  }
  // Set before the throw, so the screens show the error even when the caller ignores the
  // exception.
  setStatus(AgentStatus::error(QStringLiteral("ZudoVada или Node.js не найден. Запустите scripts/prepare-agent-bundle.sh")));
  throw AgentProcessError();
}

void AgentProcessManager::stop() {
  setStatus(AgentStatus::stopped());
  logLine(QStringLiteral("[AgentProcessManager] Agent stopped"));
}

}  // namespace zorva
