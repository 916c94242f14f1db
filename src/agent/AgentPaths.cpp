/*
 * Builds the agent's paths as plain strings; nothing here creates a folder or checks that one
 * exists. The runtime's own files hang off home(), the application's off agentDirectory().
 */
#include "agent/AgentPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace zorva {

QString AgentPaths::home() { return QDir::homePath(); }

QString AgentPaths::agentDirectory() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Qt returns an empty string when it can determine no data folder; without the fallback the path
  // would begin at the file system root.
  const QString base = data.isEmpty() ? QDir::tempPath() : data;
  return QDir::cleanPath(base + QStringLiteral("/ZorvaApp/Agent"));
}

QString AgentPaths::zudoVadaDirectory() { return home() + QStringLiteral("/.zudovada"); }
QString AgentPaths::configPath() { return zudoVadaDirectory() + QStringLiteral("/zudovada.json"); }
QString AgentPaths::execApprovalsPath() { return zudoVadaDirectory() + QStringLiteral("/exec-approvals.json"); }
QString AgentPaths::agentWorkspaceDirectory() { return zudoVadaDirectory() + QStringLiteral("/workspace"); }
QString AgentPaths::transcriptsDirectory() { return zudoVadaDirectory() + QStringLiteral("/agents/main/sessions"); }

QString AgentPaths::bundledResourcesDirectory() {
  // applicationDirPath needs the application object. With the program in /opt/app/bin the result
  // is /opt/app/share/zorva.
  if (!QCoreApplication::instance()) return {};
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zorva"));
}

QString AgentPaths::runConfigsDirectory() { return agentDirectory() + QStringLiteral("/zorva-zudovada-configs"); }

}  // namespace zorva
