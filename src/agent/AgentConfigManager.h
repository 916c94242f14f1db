#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentProvisionService;

// Writes the agent runtime's configuration and its workspace. The runtime's
// files are merged: settings made by the user or by the runtime's own
// commands stay. The operations block on the file system (and, for the proxy
// URL, on the Secret Service): the UI thread uses the *InBackground tasks.
// Every failure is a FileError (or the Secret Service's) with its description.
class AgentConfigManager {
 public:
  static AgentConfigManager& shared();
  explicit AgentConfigManager(AgentProvisionService& credentials);

  // Creates the agent folder and the runtime's folders, and seeds the
  // workspace's instruction files that are missing: the owner's alone
  // (folders 0700, files 0600), as they hold what the agent keeps about the user.
  void ensureWorkspaceExists();
  // The same folders and the workspace's files as an earlier version left
  // them (0755, 0644) made the owner's alone; nothing is created. The
  // project folders the user picks keep their own modes. Blocks on the file
  // system: the app runs it off the window's thread as it starts.
  static void makeEarlierFilesPrivate();
  void seedWorkspaceTemplatesIfNeeded();
  // The runtime's own template of that name without its front matter, else
  // the built-in text.
  static QString workspaceTemplate(const QString& name);
  static QString stripFrontMatter(const QString& text);

  // Merges the proxy provider, the model and the sandbox mode into the main
  // configuration file and the exec approvals. A file that cannot be read or
  // parsed is left as it is and the call fails.
  void generateConfig(const QString& agentToken, const QString& model, const QString& sandboxMode);
  QCoro::Task<void> generateConfigInBackground(QString agentToken, QString model, QString sandboxMode);

  // "deny" for the locked-down sandbox modes, "full" for every other.
  static QString zudoVadaExecPolicy(const QString& sandboxMode);
  // A provider's "models" list (objects only) with an entry for `modelId`
  // added when none has that id.
  static QJsonArray withModelEntry(const QJsonValue& models, const QString& modelId);
  // Drops plugin load paths without a valid plugin manifest and the entries
  // of plugins that are not loaded.
  static void pruneInvalidPluginConfig(QJsonObject& config);
  static void ensureExecApprovalsPolicy(const QString& security, const QString& ask, const QString& askFallback);

  // Points agents.defaults.workspace of the runtime's configuration at the
  // session's working folder before a run; a failure is only logged.
  static void updateZudoVadaWorkspace(const QString& path);
  static QCoro::Task<void> updateZudoVadaWorkspaceInBackground(QString path);

  // Tests pin the seeding time.
  static void setNowForTesting(std::function<QDateTime()> now);

 private:
  AgentProvisionService& credentials_;
};

}  // namespace zorva
