/*
 * Signs the user in to GitHub by the device flow and keeps the resulting token in two places, the
 * secret store and git's credential store. Construction starts a restore that looks in the secret
 * store first and asks git only when nothing is there. A sign-in asks for a code, shows it, then
 * polls until a token, a refusal or the end of the attempts. The work runs in coroutines that can
 * outlive the object, so they check a QPointer after a wait before touching members. Sign-in and
 * sign-out advance an account epoch, which makes a slower restore drop its result.
 */
#include "git/GitHubAuthService.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>

#include "api/APIError.h"
#include "api/HttpTransfer.h"
#include "git/GitProcess.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/SecretStore.h"

namespace zorva {

namespace {

QUrl endpoint(const QUrl& base, const QString& path) {
  QString text = base.toString();
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  return QUrl(text + path);
}

TransferLimits githubLimits() {
  TransferLimits limits;
  limits.idle = std::chrono::milliseconds(60000);
  limits.whole = std::chrono::milliseconds(60000);
  return limits;
}

// Malformed text parses to a null document, so it gives none just as a top-level array does.
std::optional<QJsonObject> jsonObject(const QByteArray& body) {
  const QJsonDocument doc = QJsonDocument::fromJson(body);
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

// Accepts whole JSON numbers only. 900 passes; 5.5 would truncate to 5, differs from the original
// and yields the fallback, as do a missing key and a number sent as a string.
qint64 integerOr(const QJsonObject& object, const QString& key, qint64 fallback) {
  const QJsonValue v = object.value(key);
  if (!v.isDouble()) return fallback;
  const double d = v.toDouble();
  if (d != static_cast<double>(static_cast<qint64>(d))) return fallback;
  return static_cast<qint64>(d);
}

}  // namespace

std::optional<GitHubAuthService::DeviceCodeResponse> GitHubAuthService::DeviceCodeResponse::fromReply(
    const QByteArray& body) {
  const auto object = jsonObject(body);
  if (!object) return std::nullopt;
  const QJsonValue device = object->value(QStringLiteral("device_code"));
  const QJsonValue user = object->value(QStringLiteral("user_code"));
  const QJsonValue uri = object->value(QStringLiteral("verification_uri"));
  if (!device.isString() || !user.isString() || !uri.isString()) return std::nullopt;
  DeviceCodeResponse r;
  r.deviceCode = device.toString();
  r.userCode = user.toString();
  r.verificationUri = uri.toString();
  // The two times are optional, unlike the codes: without them the code is taken to live 900 s and
  // to be polled every 5 s.
  r.expiresIn = integerOr(*object, QStringLiteral("expires_in"), 900);
  r.interval = integerOr(*object, QStringLiteral("interval"), 5);
  return r;
}

GitHubAuthService& GitHubAuthService::shared() {
  // Created on first use and held by a plain pointer, so no destructor runs for it during static
  // teardown at exit.
  static GitHubAuthService* service = [] {
    Dependencies deps;
    deps.config = GitHubConfig::main();
    deps.secrets = SecretStore::system();
    deps.clock = &Clock::system();
    deps.copyToClipboard = [](const QString& text) {
      // The cast gives null when there is no application or it has no GUI, and the copy is then
      // skipped.
      if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->clipboard()->clear();
        app->clipboard()->setText(text);
      }
    };
    auto* s = new GitHubAuthService(std::move(deps));
    // The first call may come from another thread. The network manager is a child of the service
    // and moves with it.
    if (QCoreApplication::instance()) s->moveToThread(QCoreApplication::instance()->thread());
    return s;
  }();
  return *service;
}

GitHubAuthService::GitHubAuthService(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), network_(new QNetworkAccessManager(this)) {
  if (!deps_.clock) deps_.clock = &Clock::system();
  // Set before the call because a QCoro task starts running at once, up to its first suspension.
  // Dropping the returned task does not stop it.
  restoring_ = true;
  [[maybe_unused]] auto task = restore();
}

GitHubAuthService::~GitHubAuthService() = default;

// ---- restore -------------------------------------------------------------

QCoro::Task<void> GitHubAuthService::restore() {
  QPointer<GitHubAuthService> self(this);
  // Remembered before the first wait. If the user signs in or out while the stores are being read,
  // the numbers differ below and the token found is ignored.
  const quint64 epoch = accountEpoch_;
  try {
    std::optional<QString> found = co_await tokenFromSecretStore();
    if (!self) co_return;
    // A token only git's store holds is used, not copied into the Secret Service.
    if (!found) found = co_await tokenFromGitCredential();
    if (!self) co_return;
    restoring_ = false;
    if (found && accountEpoch_ == epoch) {
      // Announced before the user record is loaded, so a stored token counts as signed in even
      // when GitHub can't be reached; name and avatar follow with a later signal.
      isAuthenticated_ = true;
      Q_EMIT stateChanged();
      Q_EMIT restoreFinished();
      co_await fetchUser(*found);
      co_return;
    }
    Q_EMIT restoreFinished();
  } catch (const std::exception& e) {
    logLine(u"⚠️ [GitHubAuth] Restore failed: %1", QString::fromUtf8(e.what()));
    // The exception may surface after the service is gone, so members are touched only if it still
    // exists.
    if (self) {
      restoring_ = false;
      Q_EMIT restoreFinished();
    }
  }
}

// ---- device flow ---------------------------------------------------------

void GitHubAuthService::startSignIn() { [[maybe_unused]] auto task = startDeviceFlow(); }

// Ends a flow that has reached polling, whatever the outcome. Passing none leaves the error as it
// is, which the start of the flow has already cleared.
void GitHubAuthService::finishFlow(std::optional<QString> error) {
  if (error) authError_ = std::move(error);
  isAuthenticating_ = false;
  deviceCode_.reset();
  Q_EMIT stateChanged();
}

QCoro::Task<void> GitHubAuthService::startDeviceFlow() {
  QPointer<GitHubAuthService> self(this);
  isAuthenticating_ = true;
  authError_.reset();
  Q_EMIT stateChanged();

  QNetworkRequest request(endpoint(deps_.config.webBase, QStringLiteral("/login/device/code")));
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Content-Type", "application/json");
  const QByteArray body =
      QJsonDocument(QJsonObject{{QStringLiteral("client_id"), deps_.config.clientId}, {QStringLiteral("scope"), scope}})
          .toJson(QJsonDocument::Compact);
  HttpResponse reply;
  try {
    reply = co_await sendHttp(*network_, request, "POST", body, githubLimits());
  } catch (const TransportError& e) {
    if (!self) co_return;
    isAuthenticating_ = false;
    authError_ = QStringLiteral("Ошибка сети: ") + e.description();
    Q_EMIT stateChanged();
    co_return;
  } catch (const std::exception&) {
    if (!self) co_return;
    isAuthenticating_ = false;
    authError_ = QStringLiteral("Не удалось получить код авторизации");
    Q_EMIT stateChanged();
    co_return;
  }
  if (!self) co_return;
  // A reply that carries an error object instead of the codes fails here too, and ends the flow
  // like an unreadable one.
  auto codes = DeviceCodeResponse::fromReply(reply.body);
  if (!codes) {
    isAuthenticating_ = false;
    authError_ = QStringLiteral("Не удалось получить код авторизации");
    Q_EMIT stateChanged();
    co_return;
  }
  // Published before polling begins, since the user needs to see the code for the whole time the
  // poll waits.
  deviceCode_ = std::move(codes);
  Q_EMIT stateChanged();
  if (deps_.copyToClipboard) deps_.copyToClipboard(deviceCode_->userCode);
  co_await pollForToken();
}

QCoro::Task<void> GitHubAuthService::pollForToken() {
  QPointer<GitHubAuthService> self(this);
  if (!deviceCode_) co_return;
  // A copy, because signing out during a wait resets the member.
  const DeviceCodeResponse codes = *deviceCode_;
  // GitHub's default applies to an interval that is not positive; a
  // negative lifetime leaves no attempt.
  const qint64 interval = codes.interval > 0 ? codes.interval : 5;
  // Whole division: 900 s at 5 s gives 180 attempts. A lifetime shorter than the interval gives 0,
  // and the flow goes straight to the timeout message.
  const qint64 attempts = codes.expiresIn > 0 ? codes.expiresIn / interval : 0;
  qint64 wait = interval;
  const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("client_id"), deps_.config.clientId},
                                                    {QStringLiteral("device_code"), codes.deviceCode},
                                                    {QStringLiteral("grant_type"), grantType}})
                              .toJson(QJsonDocument::Compact);
  for (qint64 attempt = 0; attempt < attempts; ++attempt) {
    co_await deps_.clock->sleep(std::chrono::seconds(wait), this);
    if (!self) co_return;
    QNetworkRequest request(endpoint(deps_.config.webBase, QStringLiteral("/login/oauth/access_token")));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    HttpResponse reply;
    try {
      reply = co_await sendHttp(*network_, request, "POST", body, githubLimits());
    } catch (const std::exception&) {
      if (!self) co_return;
      // A failed request uses up one attempt but does not end the flow, so a short network drop is
      // survived.
      continue;
    }
    if (!self) co_return;
    const auto object = jsonObject(reply.body);
    if (!object) continue;
    const QJsonValue token = object->value(QStringLiteral("access_token"));
    if (token.isString()) {
      const QString accessToken = token.toString();
      // Advanced before the save suspends, so a restore that finishes meanwhile can't take up an
      // older token.
      ++accountEpoch_;
      co_await saveTokenToSecretStore(accessToken);
      if (!self) co_return;
      // Not awaited: the sign-in doesn't depend on git accepting the token.
      configureGitCredential(accessToken);
      // Loaded before the signed-in flag is set, so on success the name is already there when the
      // account appears. A failed load does not stop the sign-in.
      co_await fetchUser(accessToken);
      if (!self) co_return;
      isAuthenticated_ = true;
      finishFlow(std::nullopt);
      co_return;
    }
    // A missing or non-string error reads as empty. That, a still-pending authorization and any
    // value not named below simply lead to the next attempt.
    const QString error = object->value(QStringLiteral("error")).toString();
    if (error == QLatin1String("slow_down")) {
      // The longer wait holds for the rest of the flow and adds up: 5 s becomes 10, a second
      // request makes it 15. The number of attempts stays as computed.
      wait += 5;
    } else if (error == QLatin1String("expired_token")) {
      finishFlow(QStringLiteral("Код истёк — попробуйте снова"));
      co_return;
    } else if (error == QLatin1String("access_denied")) {
      finishFlow(QStringLiteral("Доступ отклонён"));
      co_return;
    }
  }
  finishFlow(QStringLiteral("Время ожидания истекло"));
}

// Fills in name and avatar without reporting failure: a transport error or a body that is no JSON
// object leaves the old values. An object lacking either field, or holding null there, clears that
// field.
QCoro::Task<void> GitHubAuthService::fetchUser(QString token) {
  QPointer<GitHubAuthService> self(this);
  QNetworkRequest request(endpoint(deps_.config.apiBase, QStringLiteral("/user")));
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setRawHeader("Accept", "application/json");
  HttpResponse reply;
  try {
    reply = co_await sendHttp(*network_, request, "GET", {}, githubLimits());
  } catch (const std::exception&) {
    co_return;
  }
  if (!self) co_return;
  const auto object = jsonObject(reply.body);
  if (!object) co_return;
  const QJsonValue login = object->value(QStringLiteral("login"));
  const QJsonValue avatar = object->value(QStringLiteral("avatar_url"));
  username_ = login.isString() ? login.toString() : QString();
  avatarUrl_ = avatar.isString() ? avatar.toString() : QString();
  Q_EMIT stateChanged();
}

// ---- sign-out ------------------------------------------------------------

void GitHubAuthService::disconnectAccount() {
  // Makes a restore still in progress discard its token instead of signing the account back in.
  ++accountEpoch_;
  // Neither this removal nor git's is awaited; the account state below clears at once while they
  // run on.
  [[maybe_unused]] auto removal = deleteTokenFromSecretStore();
  removeGitCredential();
  isAuthenticated_ = false;
  username_.clear();
  avatarUrl_.clear();
  deviceCode_.reset();
  Q_EMIT stateChanged();
}

// ---- the Secret Service --------------------------------------------------

QCoro::Task<std::optional<QString>> GitHubAuthService::tokenFromSecretStore() {
  // The shared pointer is copied into the background job, which keeps the store alive even if the
  // service is destroyed meanwhile.
  auto secrets = deps_.secrets;
  if (!secrets) co_return std::nullopt;
  // Named first: GCC 12 destroys a lambda temporary inside co_await twice.
  auto read = [secrets] { return secrets->read(secretService, secretAccount); };
  auto reading = runInBackground(std::move(read));
  const std::optional<QByteArray> data = co_await std::move(reading);
  if (!data) co_return std::nullopt;
  co_return GitProcess::decodeUtf8(*data);
}

QCoro::Task<void> GitHubAuthService::saveTokenToSecretStore(QString token) {
  auto secrets = deps_.secrets;
  if (!secrets) co_return;
  // Removing and writing share one job, so the old entry is gone before the new one is written and
  // the two can't run out of order.
  auto write = [secrets, token] {
    secrets->remove(secretService, secretAccount);
    return secrets->write(secretService, secretAccount, token.toUtf8()).ok;
  };
  auto writing = runInBackground(std::move(write));
  const bool ok = co_await std::move(writing);
  // A refusal is only logged; the caller gets no result and the sign-in carries on.
  if (!ok) logLine(QStringLiteral("⚠️ [GitHubAuth] Secret store refused the GitHub token"));
}

QCoro::Task<void> GitHubAuthService::deleteTokenFromSecretStore() {
  auto secrets = deps_.secrets;
  if (!secrets) co_return;
  auto remove = [secrets] { secrets->remove(secretService, secretAccount); };
  auto removing = runInBackground(std::move(remove));
  co_await std::move(removing);
}

QCoro::Task<std::optional<QString>> GitHubAuthService::token() {
  QPointer<GitHubAuthService> self(this);
  if (auto stored = co_await tokenFromSecretStore()) co_return stored;
  // The lookup in git reads the configuration from this object, so it must still exist after the
  // first wait.
  if (!self) co_return std::nullopt;
  co_return co_await tokenFromGitCredential();
}

// ---- git's credential store ----------------------------------------------

QByteArray GitHubAuthService::credentialInput(const std::optional<QString>& password) const {
  // Builds the key=value lines git's credential commands read, closed by an empty line that ends
  // the record. Without a password it describes which entry to look up or erase; with one, the
  // entry to store.
  QString text = QStringLiteral("protocol=%1\nhost=%2\nusername=%3\n")
                     .arg(deps_.config.credentialProtocol(), deps_.config.credentialHost(), credentialUser);
  if (password) text += QStringLiteral("password=%1\n").arg(*password);
  text += QLatin1Char('\n');
  return text.toUtf8();
}

// Arguments are taken by value because callers drop the task and their temporaries end while git
// runs. The host is read before the wait, and no member is used after it, so no lifetime check is
// needed.
QCoro::Task<void> GitHubAuthService::runCredential(QString action, QByteArray input, bool logOutcome) {
  const QString host = deps_.config.credentialHost();
  const QStringList args{QStringLiteral("credential"), action};
  // Outside any repository, so no repository's own settings take part.
  const GitResult r = co_await GitProcess::run(args, QDir::rootPath(), input);
  if (!logOutcome) co_return;
  if (!r.started)
    logLine(u"[GitHubAuth] Failed to configure git credential: %1", r.error.value_or(QString()));
  else
    logLine(u"[GitHubAuth] Configured git credential for %1", host);
}

void GitHubAuthService::configureGitCredential(QString token) {
  [[maybe_unused]] auto task = runCredential(QStringLiteral("approve"), credentialInput(token), true);
}

void GitHubAuthService::removeGitCredential() {
  // The input names no password, so the entry is matched by protocol, host and user name,
  // whichever token it holds.
  [[maybe_unused]] auto task = runCredential(QStringLiteral("reject"), credentialInput(std::nullopt), false);
}

QCoro::Task<std::optional<QString>> GitHubAuthService::tokenFromGitCredential() {
  const QString protocol = deps_.config.credentialProtocol();
  const QString host = deps_.config.credentialHost();
  // All that depends on the configuration is copied into locals before the wait, so the rest runs
  // without touching the object.
  const QByteArray input = credentialInput(std::nullopt);
  const QStringList args{QStringLiteral("credential"), QStringLiteral("fill")};
  const GitResult r = co_await GitProcess::run(args, QDir::rootPath(), input);
  if (r.error) co_return std::nullopt;
  QHash<QString, QString> fields;
  for (const QString& line : r.output.split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Splits at the first equals sign, so "password=ab=cd" keeps the value "ab=cd". Lines with no
    // key are skipped, and the first of repeated keys wins.
    if (eq > 0 && !fields.contains(line.left(eq))) fields.insert(line.left(eq), line.mid(eq + 1));
  }
  // Only GitHub's own entry for the app's user name counts.
  if (fields.value(QStringLiteral("protocol")) != protocol || fields.value(QStringLiteral("host")) != host ||
      fields.value(QStringLiteral("username")) != credentialUser)
    co_return std::nullopt;
  const QString password = fields.value(QStringLiteral("password"));
  // An absent password field also reads as empty, so both cases report no token.
  if (password.isEmpty()) co_return std::nullopt;
  co_return password;
}

}  // namespace zorva
