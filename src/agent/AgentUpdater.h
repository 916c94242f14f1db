#pragma once

#include "agent/RuntimeInstallFailure.h"
#include "json/Json.h"
#include "platform/CodedError.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zorva {

class AgentProcessManager;
class OneShot;

// One runtime bundle as the service describes it, and as version.json
// records the installed one. `sha256`, when the service sends it, is the
// archive's digest (hex) and is checked before unpacking.
struct AgentVersionInfo {
  QString zudovada;
  QJsonObject plugins;  // text to text
  QString node;
  QString app;
  QString downloadUrl;
  QString appDownloadUrl;
  std::optional<QString> sha256;

  static AgentVersionInfo fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AgentVersionInfo&) const = default;
};

// A failure of the updater's own: `code` is 0 for a bad address, curl's exit
// status for a failed download, 1 for a failed unpacking; `failure` says why
// in the terms the user is told, with its `detail` (curl's status, a limit).
class AgentUpdaterError : public CodedError {
 public:
  static constexpr int busy = 2;
  static constexpr int digestMismatch = 3;

  AgentUpdaterError(int code, QString description, InstallFailure failure, qint64 detail = 0)
      : CodedError(code, std::move(description)), failure_(failure), detail_(detail) {}
  InstallFailure failure() const { return failure_; }
  qint64 detail() const { return detail_; }

 private:
  InstallFailure failure_;
  qint64 detail_;
};

// Keeps the agent runtime bundle in the agent folder current: asks the
// service which version is current, downloads the archive with curl into a
// private folder, unpacks it with tar into a staging folder beside the
// runtime and only then moves it into place, so the installed runtime stays
// whole until the new one is; a failure leaves it exactly as it was. Lives on
// the UI thread; downloads, unpacking and file work run outside it.
class AgentUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY stateChanged)
  Q_PROPERTY(QString localVersionText READ localVersionText NOTIFY stateChanged)
  Q_PROPERTY(QString remoteVersionText READ remoteVersionText NOTIFY stateChanged)
  Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY stateChanged)
  Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY stateChanged)
  Q_PROPERTY(QString updateError READ updateErrorText NOTIFY stateChanged)
  Q_PROPERTY(QString installError READ installError NOTIFY stateChanged)
  Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY progressChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY progressChanged)
  Q_PROPERTY(QString downloadingFilePath READ downloadingFilePathText NOTIFY progressChanged)
  Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes NOTIFY progressChanged)
  Q_PROPERTY(qint64 downloadTotalBytes READ downloadTotalBytes NOTIFY progressChanged)
  Q_PROPERTY(bool hasBinaries READ hasBinaries NOTIFY stateChanged)
 public:
  // The expected archive size shown while a download runs.
  static constexpr qint64 expectedBundleBytes = 401'488'370;

  struct Options {
    QString versionURL;  // the service's base URL + "/agent/version"
    AgentProcessManager* processManager = nullptr;
    QString curlProgram = QStringLiteral("curl");
    QString tarProgram = QStringLiteral("tar");
    int progressIntervalMs = 500;
    // What the bundle may unpack to (it is some 400 MB packed), and how long
    // tar's listing of its members may be; an archive over either is refused.
    qint64 maxUnpackedBytes = 4LL * 1024 * 1024 * 1024;
    qint64 maxListingBytes = 64LL * 1024 * 1024;
  };

  static AgentUpdater& shared();
  explicit AgentUpdater(Options options, QObject* parent = nullptr);

  bool updateAvailable() const { return updateAvailable_; }
  const std::optional<AgentVersionInfo>& localVersion() const { return localVersion_; }
  const std::optional<AgentVersionInfo>& remoteVersion() const { return remoteVersion_; }
  QString localVersionText() const { return localVersion_ ? localVersion_->zudovada : QString(); }
  QString remoteVersionText() const { return remoteVersion_ ? remoteVersion_->zudovada : QString(); }
  bool isUpdating() const { return isUpdating_; }
  bool isCheckingForUpdates() const { return isChecking_; }
  // Why the last check failed; cleared by the next check.
  const std::optional<QString>& updateError() const { return updateError_; }
  QString updateErrorText() const { return updateError_.value_or(QString()); }
  // Why the last installation or update failed, in Russian ("Не удалось
  // установить агента: …"); it stays, whatever checks run, until the next
  // installation starts. Empty when the last one did not fail.
  const QString& installError() const { return installError_; }
  double downloadProgress() const { return downloadProgress_; }
  const QString& statusText() const { return statusText_; }
  const std::optional<QString>& downloadingFilePath() const { return downloadingFilePath_; }
  QString downloadingFilePathText() const { return downloadingFilePath_.value_or(QString()); }
  qint64 downloadedBytes() const { return downloadedBytes_; }
  qint64 downloadTotalBytes() const { return downloadTotalBytes_; }
  // Whether the runtime's two files were present when last looked at
  // (refreshLocalVersion(), a check or an installation).
  bool hasBinaries() const { return hasBinaries_; }

  // At start: a download or an unpacking that an earlier run left half done.
  static void removeLeftovers();

  // Whether `directory` holds the runtime: "node" and the entry script.
  static bool binariesPresent(const QString& directory);

  // Never throws; the outcome is the published state. Skipped while an
  // installation runs; while another check runs, waits for its outcome.
  QCoro::Task<void> checkForUpdates();
  // Installs the current bundle; the first installation and every update.
  // Throws AgentUpdaterError, TransportError, json::DecodeError or FileError.
  // A second call while one runs is refused (AgentUpdaterError::busy); a
  // check that is running is waited for before anything starts.
  QCoro::Task<void> downloadAndInstall();
  // Reads version.json and looks for the runtime's files, in the background.
  QCoro::Task<void> refreshLocalVersion();

  // What a screen shows the moment it starts an installation ("Подготовка...").
  void prepareForInstall();
  void setUpdateError(const std::optional<QString>& text);

 Q_SIGNALS:
  void stateChanged();
  void progressChanged();

 private:
  QCoro::Task<AgentVersionInfo> fetchVersion(const QString& url);
  QCoro::Task<void> checkOnce();
  QCoro::Task<void> install();
  void setProgress(double progress, const QString& status);
  void setDownloading(const std::optional<QString>& path);
  void pollDownloadedBytes();

  Options options_;
  QNetworkAccessManager* network_;
  QTimer progressTimer_;
  bool updateAvailable_ = false;
  std::optional<AgentVersionInfo> localVersion_;
  std::optional<AgentVersionInfo> remoteVersion_;
  bool isUpdating_ = false;
  bool installRunning_ = false;
  bool isChecking_ = false;
  std::shared_ptr<OneShot> checkRunning_;  // fired when the running check ends
  std::optional<QString> updateError_;
  QString installError_;
  double downloadProgress_ = 0;
  QString statusText_;
  std::optional<QString> downloadingFilePath_;
  qint64 downloadedBytes_ = 0;
  qint64 downloadTotalBytes_ = 0;
  bool hasBinaries_ = false;
};

}  // namespace zorva
