#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "git/GitHubConfig.h"

namespace zorva {

class Clock;
class SecretStore;

// The user's GitHub account for the git panel: sign-in by the OAuth device
// flow, the token in the Secret Service and in git's credential store, and
// the account's name and avatar. One instance for the process (`shared()`);
// state and methods belong to the UI thread.
class GitHubAuthService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY stateChanged)
  Q_PROPERTY(QString username READ username NOTIFY stateChanged)
  Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY stateChanged)
  Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY stateChanged)
  Q_PROPERTY(bool hasDeviceCode READ hasDeviceCode NOTIFY stateChanged)
  Q_PROPERTY(QString userCode READ userCode NOTIFY stateChanged)
  Q_PROPERTY(QString authError READ authErrorText NOTIFY stateChanged)
 public:
  static inline const QString secretService = QStringLiteral("tru.paaaowlh.sid.seypjf");
  static inline const QString secretAccount = QStringLiteral("github-token");
  // The user name under which git's credential store keeps the token.
  static inline const QString credentialUser = QStringLiteral("x-access-token");
  static inline const QString scope = QStringLiteral("repo read:user");
  static inline const QString grantType = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");

  struct DeviceCodeResponse {
    QString deviceCode;
    QString userCode;
    QString verificationUri;
    qint64 expiresIn = 900;
    qint64 interval = 5;

    // None when the body is no JSON object or lacks one of the three codes.
    static std::optional<DeviceCodeResponse> fromReply(const QByteArray& body);
  };

  struct Dependencies {
    GitHubConfig config;
    std::shared_ptr<SecretStore> secrets;
    Clock* clock = nullptr;
    // Puts the user code where the user can paste it.
    std::function<void(const QString&)> copyToClipboard;
  };

  static GitHubAuthService& shared();
  // Starts restoring a stored token at once (see `restoreFinished`).
  explicit GitHubAuthService(Dependencies dependencies, QObject* parent = nullptr);
  ~GitHubAuthService() override;

  Clock& clock() const { return *deps_.clock; }
  bool isAuthenticated() const { return isAuthenticated_; }
  QString username() const { return username_; }
  QString avatarUrl() const { return avatarUrl_; }
  bool isAuthenticating() const { return isAuthenticating_; }
  const std::optional<DeviceCodeResponse>& deviceCode() const { return deviceCode_; }
  bool hasDeviceCode() const { return deviceCode_.has_value(); }
  QString userCode() const { return deviceCode_ ? deviceCode_->userCode : QString(); }
  QString verificationUri() const { return deviceCode_ ? deviceCode_->verificationUri : QString(); }
  const std::optional<QString>& authError() const { return authError_; }
  QString authErrorText() const { return authError_.value_or(QString()); }
  // Whether the start-up restore is still looking for a stored token.
  bool isRestoring() const { return restoring_; }

  // Runs the whole device flow; the outcome is read from the properties.
  QCoro::Task<void> startDeviceFlow();
  Q_INVOKABLE void startSignIn();
  // Forgets the token everywhere and clears the account.
  Q_INVOKABLE void disconnectAccount();

  // The token for GitHub calls of other parts: the Secret Service's, else the
  // one git's credential store holds for GitHub. Never waits on the UI thread.
  QCoro::Task<std::optional<QString>> token();
  QCoro::Task<std::optional<QString>> tokenFromSecretStore();
  QCoro::Task<std::optional<QString>> tokenFromGitCredential();
  QCoro::Task<void> saveTokenToSecretStore(QString token);
  QCoro::Task<void> deleteTokenFromSecretStore();

 Q_SIGNALS:
  void stateChanged();
  void restoreFinished();

 private:
  QCoro::Task<void> restore();
  QCoro::Task<void> pollForToken();
  QCoro::Task<void> fetchUser(QString token);
  void configureGitCredential(QString token);
  void removeGitCredential();
  QCoro::Task<void> runCredential(QString action, QByteArray input, bool logOutcome);
  QByteArray credentialInput(const std::optional<QString>& password) const;
  void finishFlow(std::optional<QString> error);

  Dependencies deps_;
  QNetworkAccessManager* network_;
  bool isAuthenticated_ = false;
  QString username_;
  QString avatarUrl_;
  bool isAuthenticating_ = false;
  std::optional<DeviceCodeResponse> deviceCode_;
  std::optional<QString> authError_;
  bool restoring_ = false;
  // Grows on every sign-in and sign-out, so a late restore cannot undo either.
  quint64 accountEpoch_ = 0;
};

}  // namespace zorva
