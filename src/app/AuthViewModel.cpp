/*
 * Holds the signed-in session and moves it along through asynchronous requests. Apart from the
 * request for an e-mail code, a sign-in method wraps one service call and its failure text for
 * exchange, which hands a good reply to finishExchange; that stores the token and has checkAuth
 * load the user. Coroutines that touch members after a wait hold a QPointer to the object and stop
 * if it is gone. The account name and label are computed on read from the user and the
 * organization manager, so accountChanged must be emitted after either of them changes.
 */
#include "app/AuthViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include "api/APIClient.h"
#include "api/APIError.h"
#include "cache/DataCacheManager.h"
#include "chat/ChatService.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "organizations/OrganizationManager.h"
#include "platform/Log.h"

namespace zorva {

namespace {

const QString kCheckFailedText = QStringLiteral("Ошибка авторизации. Попробуйте войти снова.");

QString kindName(APIError::Kind kind) {
  switch (kind) {
    case APIError::Kind::networkError:
      return QStringLiteral("networkError");
    case APIError::Kind::decodingError:
      return QStringLiteral("decodingError");
    case APIError::Kind::serverError:
      return QStringLiteral("serverError");
    case APIError::Kind::invalidURL:
      return QStringLiteral("invalidURL");
    case APIError::Kind::unknown:
      return QStringLiteral("unknown");
    case APIError::Kind::serviceUnavailable:
      return QStringLiteral("serviceUnavailable");
  }
  // Reached only by a value outside the enumerators. Without a default branch the compiler can
  // warn when a new kind is not handled above.
  return QStringLiteral("unknown");
}

// The error's case and its values, for the log. Reply bodies stay out: the
// API client has already logged what the service said.
QString describe(const APIError& e) {
  switch (e.kind()) {
    case APIError::Kind::serverError:
      return QStringLiteral("serverError(status: %1)").arg(e.statusCode());
    case APIError::Kind::decodingError:
    case APIError::Kind::networkError:
      // Both values go into one arg call, so a percent sequence inside the detail is not taken for
      // a placeholder.
      return QStringLiteral("%1(%2)").arg(kindName(e.kind()), e.detail());
    default:
      return kindName(e.kind());
  }
}

QString describe(const std::exception& e) {
  // Only a TransportError carries a code worth logging; other exceptions give just their what()
  // text.
  if (const auto* t = dynamic_cast<const TransportError*>(&e))
    return QStringLiteral("TransportError(%1): %2").arg(static_cast<int>(t->code())).arg(t->description());
  return QString::fromUtf8(e.what());
}

// The localized description of an error that did not come from the service.
QString localizedDescription(const std::exception& e) {
  // Leaves out the numeric code that describe adds for the log, because this text ends up in
  // errorMessage.
  if (const auto* t = dynamic_cast<const TransportError*>(&e)) return t->description();
  return QString::fromUtf8(e.what());
}

// Decides by the first character that is not whitespace: a body of two spaces and "<html>" is
// markup, one starting with "{" is not. An empty or blank body counts as no markup.
bool looksLikeMarkup(const QByteArray& body) {
  for (char c : body) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '<';
  }
  return false;
}

}  // namespace

// Empty dependencies mean the shared services, and the launch check starts right away.
AuthViewModel::AuthViewModel(QObject* parent) : AuthViewModel(Dependencies{}, parent) {}

// The services take the client by reference, so client_ must stay declared before authService_ and
// usersService_: members are initialized in the order of declaration, not of this list.
AuthViewModel::AuthViewModel(Dependencies d, QObject* parent)
    : QObject(parent),
      client_(d.client ? d.client : &APIClient::shared()),
      organizations_(d.organizations ? d.organizations : &OrganizationManager::shared()),
      prefetch_(d.prefetch ? d.prefetch : &MediaPrefetchService::shared()),
      cache_(d.cache ? d.cache : &DataCacheManager::shared()),
      disconnectChat_(d.disconnectChat ? std::move(d.disconnectChat) : [] { ChatService::shared().disconnect(); }),
      authService_(*client_),
      usersService_(*client_) {
  // The client reports here that a token could not be remembered. The session itself goes on; only
  // the notice is set.
  connect(client_, &APIClient::tokenNotRemembered, this, [this] {
    signInNotice_ = notRememberedText;
    Q_EMIT signInNoticeChanged();
  });
  // Comes last, since a QCoro task runs at once up to its first suspension and so needs the
  // members and the connection above in place.
  if (d.startLaunchCheck) launch();
}

void AuthViewModel::dismissSignInNotice() {
  // Silent when there is no notice, so logout can call this unconditionally.
  if (signInNotice_.isEmpty()) return;
  signInNotice_.clear();
  Q_EMIT signInNoticeChanged();
}

AuthViewModel::~AuthViewModel() = default;

// ---- setters that announce -----------------------------------------------------

void AuthViewModel::setUser(std::optional<User> user) {
  // Has no comparison, unlike the setters below: each call announces, even when the record is the
  // same. Callers that clear the user therefore test user_ first. accountChanged follows because
  // the account name and label depend on the user too.
  user_ = std::move(user);
  Q_EMIT userChanged();
  Q_EMIT accountChanged();
}

void AuthViewModel::setIsAuthenticated(bool value) {
  if (isAuthenticated_ == value) return;
  isAuthenticated_ = value;
  Q_EMIT isAuthenticatedChanged();
}

void AuthViewModel::setIsLoading(bool value) {
  if (isLoading_ == value) return;
  isLoading_ = value;
  Q_EMIT isLoadingChanged();
}

void AuthViewModel::setErrorMessage(const std::optional<QString>& message) {
  // No message and an empty message are different values here, although errorMessageText reads
  // both as an empty string. Operations clear the message before they start, so the same failure
  // twice in a row is announced again.
  if (errorMessage_ == message) return;
  errorMessage_ = message;
  Q_EMIT errorMessageChanged();
}

void AuthViewModel::setIsEnterCodeStep(bool value) {
  if (isEnterCodeStep_ == value) return;
  isEnterCodeStep_ = value;
  Q_EMIT isEnterCodeStepChanged();
}

void AuthViewModel::setHasNetworkError(bool value) {
  if (hasNetworkError_ == value) return;
  hasNetworkError_ = value;
  Q_EMIT hasNetworkErrorChanged();
}

void AuthViewModel::setEmail(const QString& value) {
  if (email_ == value) return;
  email_ = value;
  Q_EMIT emailChanged();
}

// ---- derived account state ------------------------------------------------------

std::optional<QString> AuthViewModel::currentOrganizationId() const { return organizations_->currentOrganizationId(); }

std::optional<ExtendedOrganizationMember> AuthViewModel::activeOrganization() const {
  if (!user_) return std::nullopt;
  // Asks the manager anew on each call, so the answer follows both the chosen organization and the
  // user's current memberships.
  return organizations_->getActiveOrganization(user_->validOrganizations());
}

QString AuthViewModel::activeAccountName() const {
  // The name falls through in order: the generic personal label without a user, the organization's
  // name or a generic word if that is empty, and the user's own name when no organization is
  // active.
  if (!user_) return QStringLiteral("Персональный");
  if (const auto membership = organizations_->getActiveOrganization(user_->validOrganizations())) {
    const QString name = membership->organization.name;
    return name.isEmpty() ? QStringLiteral("Организация") : name;
  }
  return user_->displayName();
}

QString AuthViewModel::accountTypeLabel() const {
  // Uses the same test as activeAccountName, so that the label and the name describe the same
  // account.
  if (user_ && organizations_->getActiveOrganization(user_->validOrganizations())) return QStringLiteral("Корпоративный");
  return QStringLiteral("Персональный");
}

// ---- session ------------------------------------------------------------------------

QCoro::Task<void> AuthViewModel::launch() {
  // The task keeps the object alive until it ends only in spirit: a view
  // model destroyed meanwhile simply ends the task.
  QPointer<AuthViewModel> self(this);
  if (!isAuthenticated_) co_await checkAuth(false);
  if (!self) co_return;
  // Set whatever the check found, and only after it, so that views woken by this signal already
  // read the final isAuthenticated and hasNetworkError.
  isInitialCheckComplete_ = true;
  Q_EMIT isInitialCheckCompleteChanged();
}

QCoro::Task<void> AuthViewModel::checkAuth(bool showError) {
  QPointer<AuthViewModel> self(this);
  setIsLoading(true);
  if (showError) setErrorMessage(std::nullopt);
  // Stays empty after any failure; the code below the try block tells success from failure by this
  // alone.
  std::optional<User> loaded;
  bool networkFailure = false;
  try {
    loaded = co_await usersService_.getSelf();
  } catch (const TransportError& e) {
    // Only a connectivity failure raises the offline flag. A refusal by the service, or a
    // transport error of another sort, leaves it false and the user simply counts as signed out.
    networkFailure = e.isConnectivityFailure();
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  if (loaded) {
    // Before any screen of this account reads the cached lists.
    cache_->claimForAccount(loaded->id);
    // The id had to be read before this line, because the move empties the record. From here on
    // user_ is the one to use.
    setUser(std::move(loaded));
    setIsAuthenticated(true);
    // May change which organization is active, while setUser has already announced the account.
    // Hence the second accountChanged, sent after the validation.
    organizations_->validateAccess(user_->validOrganizations());
    Q_EMIT accountChanged();
    prefetch_->prefetchIfNeeded();
    setIsLoading(false);
    co_return;
  }
  // Tested first because setUser would announce even a change from no user to no user.
  if (user_) setUser(std::nullopt);
  setIsAuthenticated(false);
  setHasNetworkError(networkFailure);
  if (showError) setErrorMessage(kCheckFailedText);
  // Loading ends last, so a view that reacts to it finds the user, the flags and the message
  // settled.
  setIsLoading(false);
}

QCoro::Task<void> AuthViewModel::retryConnection() {
  // Needed before the check because a successful checkAuth does not touch this flag; without it
  // the offline state would outlast a good retry.
  setHasNetworkError(false);
  co_await checkAuth(false);
}

QCoro::Task<void> AuthViewModel::refreshUserData() {
  // Without a session there is nothing to refresh; signing in is left to checkAuth.
  if (!isAuthenticated_) co_return;
  QPointer<AuthViewModel> self(this);
  std::optional<User> loaded;
  QString failure;
  try {
    loaded = co_await usersService_.getSelf();
  } catch (const APIError& e) {
    failure = describe(e);
  } catch (const std::exception& e) {
    failure = describe(e);
  }
  if (!self) co_return;
  // A failed refresh keeps the old user and the session, unlike a failed checkAuth, and goes to
  // the log only.
  if (!loaded) {
    logLine(u"⚠️ [AuthViewModel] Failed to refresh user data: %1", failure);
    co_return;
  }
  setUser(std::move(loaded));
  organizations_->validateAccess(user_->validOrganizations());
  Q_EMIT accountChanged();
  logLine(u"🔄 [AuthViewModel] User data refreshed, org: %1",
          organizations_->currentOrganizationId().value_or(QStringLiteral("personal")));
}

// These drop the returned task on purpose: a QCoro task has already started and keeps running
// without its handle. Both operations catch standard exceptions of the user request themselves.
void AuthViewModel::startRetryConnection() { retryConnection(); }
void AuthViewModel::startRefreshUserData() { refreshUserData(); }

void AuthViewModel::logout() {
  // Everything here can run without a session too: the setters are silent when nothing changes, so
  // a second sign-out in a row announces little more than accountChanged.
  prefetch_->reset();
  disconnectChat_();
  client_->setAuthToken(std::nullopt);
  cache_->clearForSignOut();
  if (user_) setUser(std::nullopt);
  setIsAuthenticated(false);
  setIsLoading(false);
  setErrorMessage(std::nullopt);
  setIsEnterCodeStep(false);
  dismissSignInNotice();
  setEmail(QString());
  // The accountChanged sent by setUser came while the organization choice still stood. The one
  // after this reset makes readers fetch the account values again.
  organizations_->reset();
  Q_EMIT accountChanged();
}

QCoro::Task<void> AuthViewModel::deleteAccount() {
  QPointer<AuthViewModel> self(this);
  // A request that throws leaves the coroutine here, before logout, so a failed deletion keeps the
  // session.
  const QByteArray body = co_await client_->requestData(QStringLiteral("/user"), QStringLiteral("DELETE"));
  // A challenge page put in front of the service answers with a success
  // status too; the account is then not deleted, so the session must stay.
  if (looksLikeMarkup(body)) {
    logLine(QStringLiteral("🛑 [AuthViewModel] Account deletion answered with an HTML page; keeping the session"));
    throw APIError::serviceUnavailable();
  }
  if (!self) co_return;
  logout();
}

void AuthViewModel::switchToOrganization(const QString& id) {
  // The manager changes first, since listeners of accountChanged read the active organization
  // straight back from it.
  organizations_->switchToOrganization(id);
  Q_EMIT accountChanged();
}

void AuthViewModel::switchToPersonal() {
  organizations_->switchToPersonal();
  Q_EMIT accountChanged();
}

QString AuthViewModel::extractMessage(const std::optional<QString>& body) {
  // No body gives an empty string. A JSON object with a string "message" gives that string, even
  // an empty one; other bodies, such as a JSON array or plain text, are cut by length below.
  if (!body) return QString();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body->toUtf8(), &error);
  if (error.error == QJsonParseError::NoError && doc.isObject()) {
    const QJsonValue message = doc.object().value(QStringLiteral("message"));
    if (message.isString()) return message.toString();
  }
  // The first 120 characters as a reader counts them, not bytes or code units.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *body);
  int count = 0;
  qsizetype end = 0;
  while (count < 120) {
    const qsizetype next = finder.toNextBoundary();
    // No boundary is left, so the body has fewer than 120 characters and is returned whole: with 5
    // characters the sixth call gives -1. With 200, the loop ends after 120 steps and end is the
    // code-unit offset of that cut.
    if (next < 0) return *body;
    end = next;
    ++count;
  }
  return body->left(end);
}

// ---- sign-in operations ------------------------------------------------------------

QCoro::Task<void> AuthViewModel::finishExchange(AuthenticationResponse reply) {
  QPointer<AuthViewModel> self(this);
  // The token must be in the client before checkAuth asks for the user record with it.
  client_->setAuthToken(reply.session.opaqueToken);
  // Passing true makes a failed check visible as an error message, since the user has just tried
  // to sign in.
  co_await checkAuth(true);
  if (!self) co_return;
  setIsLoading(false);
}

QCoro::Task<void> AuthViewModel::requestEmailCode(QString email) {
  QPointer<AuthViewModel> self(this);
  setIsLoading(true);
  setErrorMessage(std::nullopt);
  bool ok = false;
  try {
    co_await authService_.requestEmailAuthentication(email);
    ok = true;
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  if (!ok) {
    setErrorMessage(QStringLiteral("Не удалось отправить код. Проверьте email."));
    setIsLoading(false);
    co_return;
  }
  // Kept only once the code was really requested; validateCode and a resend read it later. It is
  // set before the step flag, whose signal opens the code screen.
  setEmail(email);
  setIsEnterCodeStep(true);
  setIsLoading(false);
}

// Callers keep both functions alive while this runs (named locals of their own frame):
// GCC 12 mishandles temporaries inside a co_await expression.
QCoro::Task<void> AuthViewModel::exchange(const std::function<QCoro::Task<AuthenticationResponse>()>& call,
                                          const std::function<QString(const std::exception&)>& failureText) {
  // Shared path of the sign-in methods that end in a token. Loading stays on from here through the
  // session check on success, and is switched off here on failure.
  QPointer<AuthViewModel> self(this);
  setIsLoading(true);
  setErrorMessage(std::nullopt);
  std::optional<AuthenticationResponse> reply;
  QString failure;
  try {
    reply = co_await call();
  } catch (const std::exception& e) {
    // The text is built inside the handler because the exception object does not live beyond it.
    failure = failureText(e);
  }
  if (!self) co_return;
  if (!reply) {
    setErrorMessage(failure);
    setIsLoading(false);
    co_return;
  }
  co_await finishExchange(std::move(*reply));
}

// The failure text of a provider sign-in: the service's own status and
// message when it answered, else the provider's generic text.
QString AuthViewModel::providerFailure(const QString& label, const QString& logName, const std::exception& error,
                                       bool explainDecoding) {
  // A static method, so failure callbacks can use it without capturing the view model.
  if (const auto* e = dynamic_cast<const APIError*>(&error)) {
    logLine(u"❌ [AuthVM] %1 login API error: %2", logName, describe(*e));
    // The server's message is appended rather than passed to arg, so percent signs in it stay as
    // they are. A status of 503 for VK reads "VK: сервер ответил 503. " followed by the message.
    if (e->kind() == APIError::Kind::serverError)
      return QStringLiteral("%1: сервер ответил %2. ").arg(label).arg(e->statusCode()) + extractMessage(e->body());
    // Only callers that ask for it show the parsing detail; for the others a decoding error falls
    // to the generic text below.
    if (explainDecoding && e->kind() == APIError::Kind::decodingError)
      return label + QStringLiteral(": ошибка разбора ответа — ") + e->detail();
    return QStringLiteral("Не удалось войти через %1. Попробуйте другой способ.").arg(label);
  }
  logLine(u"❌ [AuthVM] %1 login error: %2", logName, describe(error));
  return label + QStringLiteral(": ") + localizedDescription(error);
}

QCoro::Task<void> AuthViewModel::validateCode(QString code) {
  // The address the code was sent to, as requestEmailCode stored it, rather than what an input
  // field holds now.
  const QString email = email_;
  const std::function<QCoro::Task<AuthenticationResponse>()> call = [this, email, code] {
    return authService_.validateEmailCode(email, code);
  };
  const std::function<QString(const std::exception&)> failure = [](const std::exception& error) {
    const auto* e = dynamic_cast<const APIError*>(&error);
    // A status of 400 or 401 means the code was refused, so it gets the wrong-code text below;
    // 500, for instance, gets the try-later text.
    if (e && e->kind() == APIError::Kind::serverError && e->statusCode() != 400 && e->statusCode() != 401)
      return QStringLiteral("Ошибка сервера. Попробуйте позже.");
    return QStringLiteral("Неверный код. Попробуйте ещё раз.");
  };
  co_await exchange(call, failure);
}

QCoro::Task<void> AuthViewModel::loginWithApple(QString token, QString userID, std::optional<QString> nonce) {
  const std::function<QCoro::Task<AuthenticationResponse>()> call = [this, token, userID, nonce] {
    return authService_.appleLogin(token, userID, nonce);
  };
  const std::function<QString(const std::exception&)> failure = [](const std::exception& error) {
    // The last argument makes Apple the provider whose decoding errors are shown in detail.
    return providerFailure(QStringLiteral("Apple"), QStringLiteral("Apple"), error, true);
  };
  co_await exchange(call, failure);
}

QCoro::Task<void> AuthViewModel::loginWithGoogle(std::optional<QString> idToken, std::optional<QString> code,
                                                 std::optional<QString> redirectUri) {
  // The lambda copies its arguments and is a named local, so it lives in this coroutine's frame
  // until exchange has finished.
  const std::function<QCoro::Task<AuthenticationResponse>()> call = [this, idToken, code, redirectUri] {
    return authService_.googleLogin(idToken, code, redirectUri);
  };
  // Google failures share one fixed text; neither the status nor the server's message is shown.
  const std::function<QString(const std::exception&)> failure = [](const std::exception&) {
    return QStringLiteral("Не удалось войти через Google. Попробуйте другой способ.");
  };
  co_await exchange(call, failure);
}

QCoro::Task<void> AuthViewModel::loginWithVK(QString silentToken, QString uuid, std::optional<QString> firstName,
                                             std::optional<QString> lastName) {
  const std::function<QCoro::Task<AuthenticationResponse>()> call = [this, silentToken, uuid, firstName, lastName] {
    return authService_.vkLogin(silentToken, uuid, firstName, lastName);
  };
  const std::function<QString(const std::exception&)> failure = [](const std::exception& error) {
    return providerFailure(QStringLiteral("VK"), QStringLiteral("VK"), error, false);
  };
  co_await exchange(call, failure);
}

QCoro::Task<void> AuthViewModel::loginWithYandex(QString oauthToken) {
  const std::function<QCoro::Task<AuthenticationResponse>()> call = [this, oauthToken] {
    return authService_.yandexLogin(oauthToken);
  };
  const std::function<QString(const std::exception&)> failure = [](const std::exception& error) {
    // The screen gets the Russian name, the log the Latin one.
    return providerFailure(QStringLiteral("Яндекс"), QStringLiteral("Yandex"), error, false);
  };
  co_await exchange(call, failure);
}

}  // namespace zorva
