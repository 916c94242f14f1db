#pragma once

#include "auth/AuthenticationService.h"
#include "auth/User.h"
#include "auth/UsersService.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;
class DataCacheManager;
class MediaPrefetchService;
class OrganizationManager;

// The signed-in session of the whole application: the user record, whether a
// session exists, the progress and error of signing in, the offline flag and
// the e-mail step. One instance per process, made by the application object;
// the root view picks splash, offline screen, sign-in or main window from it.
class AuthViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
  Q_PROPERTY(QString userDisplayName READ userDisplayName NOTIFY userChanged)
  Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
  Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
  Q_PROPERTY(bool isInitialCheckComplete READ isInitialCheckComplete NOTIFY isInitialCheckCompleteChanged)
  Q_PROPERTY(bool hasNetworkError READ hasNetworkError WRITE setHasNetworkError NOTIFY hasNetworkErrorChanged)
  Q_PROPERTY(bool isEnterCodeStep READ isEnterCodeStep WRITE setIsEnterCodeStep NOTIFY isEnterCodeStepChanged)
  Q_PROPERTY(QString email READ email NOTIFY emailChanged)
  Q_PROPERTY(bool isOrganizationAccount READ isOrganizationAccount NOTIFY accountChanged)
  Q_PROPERTY(QString activeAccountName READ activeAccountName NOTIFY accountChanged)
  Q_PROPERTY(QString accountTypeLabel READ accountTypeLabel NOTIFY accountChanged)
  // Why this sign-in will not outlast the run (the secret store refused
  // the token), for the main window to say; empty once closed or signed out.
  Q_PROPERTY(QString signInNotice READ signInNotice NOTIFY signInNoticeChanged)

 public:
  struct Dependencies {
    APIClient* client = nullptr;                    // the shared API client when null
    OrganizationManager* organizations = nullptr;   // the shared manager when null
    MediaPrefetchService* prefetch = nullptr;       // the shared prefetch when null
    DataCacheManager* cache = nullptr;              // the shared data cache when null
    std::function<void()> disconnectChat;           // closes the chat socket; the shared chat service when empty
    bool startLaunchCheck = true;
  };

  explicit AuthViewModel(QObject* parent = nullptr);
  AuthViewModel(Dependencies dependencies, QObject* parent = nullptr);
  ~AuthViewModel() override;

  // ---- published state ----
  const std::optional<User>& user() const { return user_; }
  bool hasUser() const { return user_.has_value(); }
  QString userDisplayName() const { return user_ ? user_->displayName() : QString(); }
  QString userEmail() const { return user_ ? user_->email.value_or(QString()) : QString(); }
  bool isAuthenticated() const { return isAuthenticated_; }
  bool isLoading() const { return isLoading_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  QString errorMessageText() const { return errorMessage_.value_or(QString()); }
  bool isInitialCheckComplete() const { return isInitialCheckComplete_; }
  bool hasNetworkError() const { return hasNetworkError_; }
  bool isEnterCodeStep() const { return isEnterCodeStep_; }
  const QString& email() const { return email_; }
  const QString& signInNotice() const { return signInNotice_; }
  Q_INVOKABLE void dismissSignInNotice();
  static inline const QString notRememberedText = QStringLiteral(
      "Вход не сохранён: хранилище паролей недоступно или заблокировано. До выхода из Зорвы вы остаётесь в аккаунте, "
      "а при следующем запуске войдите снова.");

  // The sign-in screens write these two; the offline screen clears the flag.
  void setErrorMessage(const std::optional<QString>& message);
  void setIsEnterCodeStep(bool value);
  void setHasNetworkError(bool value);

  // ---- derived account state (read on every call) ----
  std::optional<QString> currentOrganizationId() const;
  QString currentOrganizationIdText() const { return currentOrganizationId().value_or(QString()); }
  bool isOrganizationAccount() const { return currentOrganizationId().has_value(); }
  std::optional<ExtendedOrganizationMember> activeOrganization() const;
  QString activeAccountName() const;
  QString accountTypeLabel() const;

  // ---- sign-in operations: never throw; report through the state above ----
  QCoro::Task<void> requestEmailCode(QString email);
  QCoro::Task<void> validateCode(QString code);
  QCoro::Task<void> loginWithApple(QString token, QString userID, std::optional<QString> nonce);
  QCoro::Task<void> loginWithGoogle(std::optional<QString> idToken, std::optional<QString> code,
                                    std::optional<QString> redirectUri);
  QCoro::Task<void> loginWithVK(QString silentToken, QString uuid, std::optional<QString> firstName,
                                std::optional<QString> lastName);
  QCoro::Task<void> loginWithYandex(QString oauthToken);

  // ---- session ----
  QCoro::Task<void> checkAuth(bool showError);
  QCoro::Task<void> retryConnection();
  QCoro::Task<void> refreshUserData();
  // Local sign-out: nothing is sent to the service. The cached lists go, so
  // the next account never sees them.
  Q_INVOKABLE void logout();
  // DELETE "/user", then sign-out. Throws the API client's error unchanged,
  // and the service-unavailable error for a challenge page; the session then stays.
  QCoro::Task<void> deleteAccount();
  Q_INVOKABLE void switchToOrganization(const QString& id);
  Q_INVOKABLE void switchToPersonal();

  // For views: start the asynchronous operations without awaiting them.
  Q_INVOKABLE void startRetryConnection();
  Q_INVOKABLE void startRefreshUserData();

  // The "message" of a JSON error body, or its first 120 characters.
  static QString extractMessage(const std::optional<QString>& body);

 Q_SIGNALS:
  void userChanged();
  void isAuthenticatedChanged();
  void isLoadingChanged();
  void errorMessageChanged();
  void isInitialCheckCompleteChanged();
  void hasNetworkErrorChanged();
  void isEnterCodeStepChanged();
  void emailChanged();
  // The derived account getters may read differently now.
  void accountChanged();
  void signInNoticeChanged();

 private:
  QCoro::Task<void> launch();
  // After a successful exchange: store the token, run the session check.
  QCoro::Task<void> finishExchange(AuthenticationResponse reply);
  QCoro::Task<void> exchange(const std::function<QCoro::Task<AuthenticationResponse>()>& call,
                             const std::function<QString(const std::exception&)>& failureText);
  static QString providerFailure(const QString& label, const QString& logName, const std::exception& error,
                                 bool explainDecoding);
  void setUser(std::optional<User> user);
  void setIsAuthenticated(bool value);
  void setIsLoading(bool value);
  void setEmail(const QString& value);

  APIClient* client_;
  OrganizationManager* organizations_;
  MediaPrefetchService* prefetch_;
  DataCacheManager* cache_;
  std::function<void()> disconnectChat_;
  AuthenticationService authService_;
  UsersService usersService_;

  std::optional<User> user_;
  bool isAuthenticated_ = false;
  bool isLoading_ = false;
  std::optional<QString> errorMessage_;
  bool isInitialCheckComplete_ = false;
  bool hasNetworkError_ = false;
  bool isEnterCodeStep_ = false;
  QString signInNotice_;
  QString email_;
};

}  // namespace zorva
