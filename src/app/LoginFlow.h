#pragma once

#include "auth/AppleNonce.h"
#include "auth/SocialAuthService.h"

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AuthViewModel;

// The sign-in screens' state machine: which of the start, e-mail and code
// screens is shown, the typed e-mail and code, and the handlers of every
// sign-in method. The screens only bind to it; errors live in
// AuthViewModel.errorMessage.
class LoginFlow : public QObject {
  Q_OBJECT
  Q_PROPERTY(Screen currentScreen READ currentScreen NOTIFY currentScreenChanged)
  Q_PROPERTY(QString emailInput READ emailInput WRITE setEmailInput NOTIFY emailInputChanged)
  Q_PROPERTY(QString codeInput READ codeInput WRITE setCodeInput NOTIFY codeInputChanged)
  Q_PROPERTY(bool isEmailFocused READ isEmailFocused WRITE setIsEmailFocused NOTIFY isEmailFocusedChanged)
  // Why the typed address was not sent (no "@", no domain…); shown under the
  // field and cleared by the next edit.
  Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
  Q_PROPERTY(zorva::AuthViewModel* auth READ auth CONSTANT)

 public:
  enum class Screen { Main, Email, Code };
  Q_ENUM(Screen)

  // Delay before the e-mail field takes the focus after returning to it.
  static constexpr int emailFocusDelayMs = 50;

  explicit LoginFlow(AuthViewModel& auth, QObject* parent = nullptr);
  LoginFlow(AuthViewModel& auth, SocialAuthService& social, RandomByteSource random, QObject* parent = nullptr);

  AuthViewModel* auth() const { return auth_; }
  Screen currentScreen() const { return currentScreen_; }
  const QString& emailInput() const { return emailInput_; }
  void setEmailInput(const QString& value);
  const QString& codeInput() const { return codeInput_; }
  void setCodeInput(const QString& value);
  bool isEmailFocused() const { return isEmailFocused_; }
  void setIsEmailFocused(bool value);
  const QString& emailError() const { return emailError_; }
  // An address worth a request: one "@" with a name before it and a domain
  // with a dot after it, no blanks inside (blanks around are allowed).
  static bool looksLikeEmail(const QString& typed);
  static inline const QString invalidEmailText = QStringLiteral("Проверьте адрес: он должен быть вида name@example.com");
  // The raw nonce of the Apple sign-in in flight; never sent anywhere.
  const std::optional<QString>& currentNonce() const { return currentNonce_; }

  // ---- actions of the screens ----
  Q_INVOKABLE void submitEmail();
  Q_INVOKABLE void backFromEmail();
  Q_INVOKABLE void backFromCode();
  Q_INVOKABLE void completeCode(const QString& code);
  Q_INVOKABLE void resendCode();
  Q_INVOKABLE void signInWithGoogle() { runGoogleSignIn(); }
  Q_INVOKABLE void signInWithVK() { runVKSignIn(); }
  Q_INVOKABLE void signInWithYandex() { runYandexSignIn(); }
  Q_INVOKABLE void signInWithApple() { runAppleSignIn(); }
  // Opens a legal page in the default browser; only web addresses are opened.
  Q_INVOKABLE bool openURL(const QString& text);

  // The same actions, awaitable.
  QCoro::Task<void> runSubmitEmail();
  QCoro::Task<void> runCompleteCode(QString code);
  QCoro::Task<void> runResendCode();
  QCoro::Task<void> runGoogleSignIn();
  QCoro::Task<void> runVKSignIn();
  QCoro::Task<void> runYandexSignIn();
  QCoro::Task<void> runAppleSignIn();

  // ---- the Apple answer and web sign-in failures ----
  void prepareNonce(const QString& rawNonce);
  QCoro::Task<void> handleAppleSignIn(SocialAuthService::AppleAuthorization authorization);
  void handleSocialAuthError(const std::exception& error, const QString& provider);

 Q_SIGNALS:
  void currentScreenChanged();
  void emailInputChanged();
  void codeInputChanged();
  void isEmailFocusedChanged();
  void emailErrorChanged();

 private:
  void instantNavigate(Screen screen);
  void setEmailError(const QString& text);

  AuthViewModel* auth_;
  SocialAuthService* social_;
  RandomByteSource random_;
  Screen currentScreen_ = Screen::Main;
  QString emailInput_;
  QString codeInput_;
  bool isEmailFocused_ = false;
  QString emailError_;
  std::optional<QString> currentNonce_;
};

}  // namespace zorva
