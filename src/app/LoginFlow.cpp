/*
 * Steers the sign-in screens: which one is shown, what is typed, and which sign-in starts. E-mail
 * and code go to AuthViewModel directly; web sign-ins first get a credential from
 * SocialAuthService and then pass it on. Results come back through AuthViewModel's state: its step
 * flag opens the code screen, and its error message decides whether a field is focused or cleared
 * again. Coroutines check a QPointer after a wait before they touch this object.
 */
#include "app/LoginFlow.h"

#include "app/AuthViewModel.h"
#include "platform/Log.h"

#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace zorva {

// Uses the shared web sign-in service and the system's random source; the other constructor
// accepts replacements for both.
LoginFlow::LoginFlow(AuthViewModel& auth, QObject* parent)
    : LoginFlow(auth, SocialAuthService::shared(), systemRandomBytes(), parent) {}

LoginFlow::LoginFlow(AuthViewModel& auth, SocialAuthService& social, RandomByteSource random, QObject* parent)
    : QObject(parent), auth_(&auth), social_(&social), random_(std::move(random)) {
  // A successful code request, from the start screen or the e-mail screen,
  // moves on to the code screen; the step turning false moves nowhere.
  connect(auth_, &AuthViewModel::isEnterCodeStepChanged, this, [this] {
    if (auth_->isEnterCodeStep()) instantNavigate(Screen::Code);
  });
}

void LoginFlow::setEmailInput(const QString& value) {
  if (emailInput_ == value) return;
  emailInput_ = value;
  Q_EMIT emailInputChanged();
  // Any edit removes the complaint about the previous address.
  setEmailError(QString());
}

void LoginFlow::setCodeInput(const QString& value) {
  if (codeInput_ == value) return;
  codeInput_ = value;
  Q_EMIT codeInputChanged();
}

void LoginFlow::setIsEmailFocused(bool value) {
  if (isEmailFocused_ == value) return;
  isEmailFocused_ = value;
  Q_EMIT isEmailFocusedChanged();
}

void LoginFlow::instantNavigate(Screen screen) {
  // Asking for the current screen sends no signal, yet the e-mail screen still gets its focus
  // below.
  if (currentScreen_ != screen) {
    currentScreen_ = screen;
    Q_EMIT currentScreenChanged();
  }
  if (screen == Screen::Email) {
    QPointer<LoginFlow> self(this);
    // Focus comes after a delay, not together with the screen change. With this object as context,
    // the timer does not fire once it is destroyed.
    QTimer::singleShot(emailFocusDelayMs, this, [self] {
      if (self) self->setIsEmailFocused(true);
    });
  }
}

// ---- e-mail and code ---------------------------------------------------------------

void LoginFlow::submitEmail() { runSubmitEmail(); }

void LoginFlow::setEmailError(const QString& text) {
  if (emailError_ == text) return;
  emailError_ = text;
  Q_EMIT emailErrorChanged();
}

bool LoginFlow::looksLikeEmail(const QString& typed) {
  const QString address = typed.trimmed();
  const qsizetype at = address.indexOf(QLatin1Char('@'));
  if (at <= 0 || address.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
  for (const QChar c : address)
    if (c.isSpace()) return false;
  const QStringView domain = QStringView(address).mid(at + 1);
  const qsizetype dot = domain.indexOf(QLatin1Char('.'));
  return dot > 0 && !domain.endsWith(QLatin1Char('.'));
}

QCoro::Task<void> LoginFlow::runSubmitEmail() {
  if (emailInput_.isEmpty()) co_return;
  // An address that cannot be one is not sent: the reason shows under the
  // field and the field keeps the focus, so the correction goes where it is typed.
  if (!looksLikeEmail(emailInput_)) {
    setEmailError(invalidEmailText);
    setIsEmailFocused(true);
    co_return;
  }
  setEmailError(QString());
  // Sent as typed: the service has the last word on the address.
  setIsEmailFocused(false);
  QPointer<LoginFlow> self(this);
  // On success the step flag turns true during this wait, and the handler from the constructor has
  // moved to the code screen before the lines below run.
  co_await auth_->requestEmailCode(emailInput_);
  // Refused: back to the field for the correction.
  if (self && auth_->errorMessage() && !auth_->isEnterCodeStep() && self->currentScreen_ != Screen::Code)
    self->setIsEmailFocused(true);
}

void LoginFlow::backFromEmail() {
  instantNavigate(Screen::Main);
  setEmailInput(QString());
}

void LoginFlow::backFromCode() {
  // Must be turned off here: the setter is silent on an equal value, so with the flag still true
  // the next successful request would send no signal and the code screen would not open.
  auth_->setIsEnterCodeStep(false);
  instantNavigate(Screen::Email);
  setCodeInput(QString());
}

// Starts the check without waiting; the code is copied into the coroutine, so the caller's string
// may go away.
void LoginFlow::completeCode(const QString& code) { runCompleteCode(code); }

QCoro::Task<void> LoginFlow::runCompleteCode(QString code) {
  QPointer<LoginFlow> self(this);
  co_await auth_->validateCode(code);
  if (!self) co_return;
  // After a rejected code the boxes empty out for a new attempt.
  if (auth_->errorMessage()) setCodeInput(QString());
}

void LoginFlow::resendCode() { runResendCode(); }

QCoro::Task<void> LoginFlow::runResendCode() {
  // The address the last code went to, not whatever the field holds now.
  co_await auth_->requestEmailCode(auth_->email());
}

bool LoginFlow::openURL(const QString& text) {
  // Only web and mail links reach the desktop. Text without a scheme can parse as a valid relative
  // URL, but its empty scheme is refused below.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
    logLine(u"⚠️ [LoginView] Refused to open a link with scheme %1", scheme);
    return false;
  }
  return QDesktopServices::openUrl(url);
}

// ---- web sign-in --------------------------------------------------------------------

void LoginFlow::handleSocialAuthError(const std::exception& error, const QString& provider) {
  // Closing the window is the user's choice, not a failure, so neither form of cancellation shows
  // a message.
  if (const auto* social = dynamic_cast<const SocialAuthError*>(&error);
      social && social->kind() == SocialAuthError::Kind::cancelled)
    return;
  if (const auto* web = dynamic_cast<const WebAuthError*>(&error); web && web->kind() == WebAuthError::Kind::cancelled)
    return;
  auth_->setErrorMessage(QStringLiteral("Не удалось войти через ") + provider +
                         QStringLiteral(". Попробуйте другой способ."));
}

QCoro::Task<void> LoginFlow::runGoogleSignIn() {
  QPointer<LoginFlow> self(this);
  // Stays empty when the web step throws, which ends the attempt after the handler has dealt with
  // the error.
  std::optional<QString> code;
  try {
    code = co_await social_->signInWithGoogle();
  } catch (const std::exception& e) {
    if (self) handleSocialAuthError(e, QStringLiteral("Google"));
  }
  if (!self || !code) co_return;
  // This flow yields an authorization code and no ID token, hence the empty first argument. The
  // redirect URI goes along because an OAuth code exchange has to name it.
  co_await auth_->loginWithGoogle(std::nullopt, code, social_->config().googleRedirectURI());
}

QCoro::Task<void> LoginFlow::runVKSignIn() {
  QPointer<LoginFlow> self(this);
  std::optional<SocialAuthService::VKAuthResult> result;
  try {
    result = co_await social_->signInWithVK();
  } catch (const std::exception& e) {
    if (self) handleSocialAuthError(e, QStringLiteral("VK"));
  }
  // Reached after a failure too; the message, if any, is already set by then.
  if (!self || !result) co_return;
  co_await auth_->loginWithVK(result->silentToken, result->uuid, result->firstName, result->lastName);
}

QCoro::Task<void> LoginFlow::runYandexSignIn() {
  QPointer<LoginFlow> self(this);
  std::optional<QString> token;
  try {
    token = co_await social_->signInWithYandex();
  } catch (const std::exception& e) {
    if (self) handleSocialAuthError(e, QStringLiteral("Яндекс"));
  }
  if (!self || !token) co_return;
  co_await auth_->loginWithYandex(*token);
}

// ---- Sign in with Apple ------------------------------------------------------------

void LoginFlow::prepareNonce(const QString& rawNonce) { currentNonce_ = rawNonce; }

QCoro::Task<void> LoginFlow::runAppleSignIn() {
  QPointer<LoginFlow> self(this);
  // A fresh nonce for each attempt. The raw value stays in currentNonce_, and only its SHA-256
  // goes into the request.
  const QString raw = applenonce::randomNonceString(32, random_);
  prepareNonce(raw);
  std::optional<SocialAuthService::AppleAuthorization> authorization;
  bool refused = false;
  try {
    authorization = co_await social_->signInWithApple(applenonce::sha256(raw));
  } catch (const SocialAuthError& e) {
    // A closed window or Apple's own error ends the attempt quietly; an
    // answer that is not this attempt's is refused like a foreign credential.
    refused = e.kind() == SocialAuthError::Kind::stateMismatch;
  } catch (const std::exception&) {
  }
  // The waits are over but nothing has touched members since, so this test must precede the use of
  // auth_.
  if (!self) co_return;
  if (refused) {
    logLine(QStringLiteral("❌ [Apple] No ASAuthorizationAppleIDCredential in authorization"));
    auth_->setErrorMessage(QStringLiteral("Ошибка Apple Sign-In: не удалось получить данные авторизации"));
    co_return;
  }
  if (!authorization) co_return;
  co_await handleAppleSignIn(std::move(*authorization));
}

QCoro::Task<void> LoginFlow::handleAppleSignIn(SocialAuthService::AppleAuthorization authorization) {
  // A missing token and an empty one are treated alike: without it there is nothing to send to the
  // service.
  if (!authorization.identityToken || authorization.identityToken->isEmpty()) {
    logLine(QStringLiteral("❌ [Apple] No identityToken in credential"));
    auth_->setErrorMessage(QStringLiteral("Ошибка Apple Sign-In: не удалось получить токен"));
    co_return;
  }
  const QString token = *authorization.identityToken;
  // Logs the token's length and the first eight characters of the user id, not the token itself.
  logLine(u"✅ [Apple] Got identity token (%1 chars), user: %2...", token.size(), authorization.user.left(8));
  std::optional<QString> nonce;
  // The same digest that runAppleSignIn gave to the web step, computed again from the raw value.
  if (currentNonce_) nonce = applenonce::sha256(*currentNonce_);
  // Used once: cleared before the request, so a later credential cannot be sent with this
  // attempt's nonce.
  currentNonce_.reset();
  co_await auth_->loginWithApple(token, authorization.user, nonce);
}

}  // namespace zorva
