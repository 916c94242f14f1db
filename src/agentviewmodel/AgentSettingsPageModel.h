#pragma once

#include "agent/AgentTokenService.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AgentProcessManager;
class AgentUpdater;
class UserDefaults;

// The agent tab of the settings window: the runtime's versions with the
// update check and installation (through the shared updater), the sandbox
// mode (stored at once and written into the runtime's configuration), the log
// folder and the configuration file, and resetting the activation. The model
// is chosen in the composer only: the page reads the stored one to write the
// configuration and never changes it. A new page is made each time the tab is
// shown, so it starts from what is stored.
class AgentSettingsPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString localVersionText READ localVersionText NOTIFY updaterChanged)
  Q_PROPERTY(QString remoteVersionText READ remoteVersionText NOTIFY updaterChanged)
  Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY updaterChanged)
  Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updaterChanged)
  Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY updaterChanged)
  Q_PROPERTY(QString progressText READ progressText NOTIFY updaterChanged)
  Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY updaterChanged)
  Q_PROPERTY(double progressValue READ progressValue NOTIFY updaterChanged)
  Q_PROPERTY(QString updateError READ updateError NOTIFY updaterChanged)
  Q_PROPERTY(bool canCheck READ canCheck NOTIFY updaterChanged)
  Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY updaterChanged)
  Q_PROPERTY(QStringList sandboxLabels READ sandboxLabels CONSTANT)
  Q_PROPERTY(int sandboxIndex READ sandboxIndex NOTIFY sandboxChanged)
  Q_PROPERTY(QString sandboxDescription READ sandboxDescription NOTIFY sandboxChanged)
 public:
  static inline const QStringList sandboxModes{QStringLiteral("locked"), QStringLiteral("standard"),
                                               QStringLiteral("permissive")};

  struct Dependencies {
    AgentUpdater* updater = nullptr;
    AgentProcessManager* processManager = nullptr;
    UserDefaults* defaults = nullptr;
    std::function<QCoro::Task<QList<AgentTokenInfo>>()> listTokens;
    // The model-proxy token kept by provisioning, if any. Blocking: run off the UI thread.
    std::function<std::optional<QString>()> cachedToken;
    // Writes the configuration (generateConfig). Blocking: run off the UI thread.
    std::function<void(const QString& token, const QString& model, const QString& sandbox)> generateConfig;
    // Opens a file or folder with the desktop's application for it.
    std::function<void(const QString& path)> open;
    QString configPath;
    QString logsFolder;
  };
  static Dependencies sharedDependencies();

  explicit AgentSettingsPageModel(Dependencies deps, QObject* parent = nullptr);
  ~AgentSettingsPageModel() override;

  QString localVersionText() const;
  QString remoteVersionText() const;
  bool isCheckingForUpdates() const;
  bool updateAvailable() const;
  bool isUpdating() const;
  // "Обновление..." when the updater says nothing yet.
  QString progressText() const;
  bool progressIndeterminate() const;
  double progressValue() const;
  QString updateError() const;
  bool canCheck() const { return !isCheckingForUpdates() && !isUpdating(); }
  bool canUpdate() const { return !isUpdating(); }

  const QString& sandboxMode() const { return sandboxMode_; }
  QStringList sandboxLabels() const;
  int sandboxIndex() const { return static_cast<int>(sandboxModes.indexOf(sandboxMode_)); }
  QString sandboxDescription() const { return sandboxDescription(sandboxMode_); }
  static QString sandboxDescription(const QString& mode);

  const QString& selectedModel() const { return selectedModel_; }

  const QString& tokenError() const { return tokenError_; }
  const QList<AgentTokenInfo>& tokens() const { return tokens_; }

  // The page came into view: the installed version is read again, the
  // tokens load, then (only with the runtime installed) an update check runs.
  Q_INVOKABLE void appear();
  // The page went away: what appear() started stops where it is.
  Q_INVOKABLE void disappear();
  Q_INVOKABLE void checkForUpdates();
  Q_INVOKABLE void installUpdate();
  Q_INVOKABLE void chooseSandbox(int index);
  Q_INVOKABLE void openLogsFolder();
  Q_INVOKABLE void openConfiguration();
  Q_INVOKABLE void resetActivation();

  // The model-proxy key of an existing configuration: "deepseek", then
  // "dedavur" under models.providers with a non-empty "apiKey", else the
  // top-level "ai" → "apiKey" as it is.
  static std::optional<QString> agentApiKey(const QJsonObject& config);

  enum class Regeneration { noFile, unreadable, noToken, written, failed };
  // Writes the configuration again with `model` and `sandbox` when a
  // configuration file exists and a token is known (the cached one, else the
  // file's own key). Blocking.
  static Regeneration regenerateConfig(const QString& configPath, const std::optional<QString>& cachedToken,
                                       const QString& model, const QString& sandbox,
                                       const std::function<void(const QString&, const QString&, const QString&)>& generate,
                                       QString* error = nullptr);

 Q_SIGNALS:
  void updaterChanged();
  void sandboxChanged();
  void tokensChanged();
  // The configuration was looked at again after a sandbox change.
  void configRegenerated(zorva::AgentSettingsPageModel::Regeneration outcome);

 private:
  QCoro::Task<void> showPage(quint64 visit);
  QCoro::Task<void> loadTokens();
  QCoro::Task<void> install();
  QCoro::Task<void> regenerate();

  Dependencies deps_;
  QString selectedModel_;
  QString sandboxMode_;
  QList<AgentTokenInfo> tokens_;
  QString tokenError_;
  quint64 visit_ = 0;
};

}  // namespace zorva
