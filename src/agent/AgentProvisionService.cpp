/*
 * Supplies the model proxy's token, base URL and instance id, preferring stored values over a
 * request to the backend. provision() reads the secret store and posts for new values when the
 * stored set is incomplete, while loadProxyCredentials() only reads. Both read through
 * loadString(), which also moves values from the plain settings into the secret store. Calls to
 * provision() that overlap share one attempt through flight_. Storage work started by the tasks
 * runs in the background, and the coroutine waits for it before going on.
 */
#include "agent/AgentProvisionService.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "platform/AppInfo.h"
#include "platform/Background.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QHostAddress>
#include <QJsonObject>

#include <qcoro/qcorosignal.h>

namespace zorva {

bool mayCarryProxyToken(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

AgentProvisionResponse AgentProvisionResponse::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("proxyToken")), o.required<QString>(QStringLiteral("proxyUrl")),
          o.required<QString>(QStringLiteral("instanceId"))};
}

QJsonObject AgentProvisionResponse::toJson() const {
  return json::Writer()
      .set(QStringLiteral("proxyToken"), proxyToken)
      .set(QStringLiteral("proxyUrl"), proxyUrl)
      .set(QStringLiteral("instanceId"), instanceId);
}

QString AgentProvisionError::message() const {
  switch (kind_) {
    case Kind::notAuthenticated:
      return QStringLiteral("Не удалось авторизоваться — требуется вход в аккаунт");
    case Kind::backendUnavailable:
      return QStringLiteral("Бэкенд провижининга агента недоступен. Попробуйте позже.");
  }
  return {};
}

const char* AgentProvisionError::what() const noexcept {
  // The text is kept in a member because the returned pointer must outlive this call; the next
  // what() on the same object rewrites it.
  what_ = message().toStdString();
  return what_.c_str();
}

AgentProvisionService& AgentProvisionService::shared() {
  static AgentProvisionService service(APIClient::shared(), SecretStore::system(), UserDefaults::standard(),
                                       defaultProxyURL(AppInfo::main()));
  return service;
}

AgentProvisionService::AgentProvisionService(APIClient& client, std::shared_ptr<SecretStore> secrets,
                                             UserDefaults& defaults, QString defaultProxyURL)
    : client_(client), secrets_(std::move(secrets)), defaults_(defaults), defaultProxyURL_(std::move(defaultProxyURL)) {}

QString AgentProvisionService::defaultProxyURL(const AppInfo& info) {
  return info.text(QStringLiteral("ZorvaAgentProxyURL"), QStringLiteral("https://api.zorva.net/agent/v1"));
}

std::optional<QString> AgentProvisionService::loadString(const QString& account) {
  // The secret store wins; the plain settings are consulted only when it has no value for this
  // account.
  if (const auto stored = secrets_->read(keychainService, account)) return QString::fromUtf8(*stored);
  const QString key = legacyKey(account);
  if (const auto legacy = defaults_.string(key)) {
    saveString(*legacy, account);
    defaults_.remove(key);
    return legacy;
  }
  return std::nullopt;
}

void AgentProvisionService::saveString(const QString& value, const QString& account) {
  secrets_->remove(keychainService, account);
  const auto result = secrets_->write(keychainService, account, value.toUtf8());
  // A failed write is logged and not reported to the caller, so fetchFromBackend() still returns
  // the reply it received.
  if (!result.ok) logLine(QStringLiteral("[AgentProvisionService] Keychain save failed: %1").arg(result.status));
}

std::optional<ProxyCredentials> AgentProvisionService::loadProxyCredentials() {
  const auto token = loadString(tokenAccount);
  // The token alone decides whether there are credentials. A missing URL is replaced by the
  // default one, and the instance id is not needed here.
  if (!token || token->isEmpty()) return std::nullopt;
  return ProxyCredentials{loadString(urlAccount).value_or(defaultProxyURL_), *token};
}

QCoro::Task<std::optional<ProxyCredentials>> AgentProvisionService::proxyCredentials() {
  auto work = [this] { return loadProxyCredentials(); };
  co_return co_await runInBackground(std::move(work));
}

// The outcome of one provisioning attempt, shared by the caller that runs it and those that join
// it. Either result or error is set before done fires, so a waiter can read them without a further
// check.
struct AgentProvisionService::Flight {
  OneShot done;
  std::optional<AgentProvisionResponse> result;
  std::exception_ptr error;
};

QCoro::Task<AgentProvisionResponse> AgentProvisionService::provision() {
  // The local pointer keeps the Flight alive across the wait, since the running caller drops
  // flight_ before it fires.
  if (std::shared_ptr<Flight> joined = flight_) {
    // A signal that has already fired would not resume a new waiter, hence the flag is tested
    // first.
    if (!joined->done.done) co_await qCoro(&joined->done, &OneShot::fired);
    if (joined->error) std::rethrow_exception(joined->error);
    const AgentProvisionResponse shared = *joined->result;
    co_return shared;
  }
  auto flight = std::make_shared<Flight>();
  // Published before the first co_await, so a call that arrives while this one is suspended joins
  // it.
  flight_ = flight;
  try {
    flight->result = co_await provisionOnce();
  } catch (...) {
    // Held rather than thrown at once, because the steps below must still run and waiters must
    // receive the same error.
    flight->error = std::current_exception();
  }
  // Cleared before firing: a waiter that resumes and calls provision() again then starts a new
  // attempt instead of joining the finished one. After a failure this is what lets the next call
  // retry.
  if (flight_ == flight) flight_.reset();
  flight->done.fire();
  if (flight->error) std::rethrow_exception(flight->error);
  const AgentProvisionResponse response = *flight->result;
  co_return response;
}

QCoro::Task<AgentProvisionResponse> AgentProvisionService::provisionOnce() {
  // Loads all three before testing them, so each one still in the plain settings is moved even
  // when another is missing. A stored token and URL without an instance id, enough for
  // loadProxyCredentials(), still lead to a request here.
  auto loadAll = [this]() -> std::optional<AgentProvisionResponse> {
    const auto token = loadString(tokenAccount);
    const auto url = loadString(urlAccount);
    const auto instance = loadString(instanceAccount);
    if (token && url && instance && !token->isEmpty()) return AgentProvisionResponse{*token, *url, *instance};
    return std::nullopt;
  };
  if (auto stored = co_await runInBackground(std::move(loadAll))) co_return std::move(*stored);
  co_return co_await fetchFromBackend();
}

// Called directly, this skips both the stored values and the sharing in provision(), and its reply
// replaces what is stored.
QCoro::Task<AgentProvisionResponse> AgentProvisionService::fetchFromBackend() {
  AgentProvisionResponse response;
  try {
    response = co_await client_.request<AgentProvisionResponse>(QStringLiteral("/agent/provision"),
                                                                QStringLiteral("POST"), QJsonValue(QJsonObject{}));
  } catch (const APIError& error) {
    if (error.kind() != APIError::Kind::serverError) {
      logLine(QStringLiteral("[AgentProvisionService] Provision failed: ") + logSnippet(error.message()));
      throw;
    }
    logLine(u"[AgentProvisionService] Provision failed HTTP %1: %2", error.statusCode(),
            logSnippet(error.body().value_or(QString())));
    // Only these two statuses become provisioning errors with a text for the user; a 500, for
    // example, goes on as the original APIError.
    if (error.statusCode() == 404) throw AgentProvisionError(AgentProvisionError::Kind::backendUnavailable);
    if (error.statusCode() == 401) throw AgentProvisionError(AgentProvisionError::Kind::notAuthenticated);
    throw;
  } catch (const TransportError& error) {
    logLine(QStringLiteral("[AgentProvisionService] Provision failed: ") + error.description());
    throw;
  }
  auto store = [this, response] {
    saveString(response.proxyToken, tokenAccount);
    saveString(response.proxyUrl, urlAccount);
    saveString(response.instanceId, instanceAccount);
  };
  // Waiting here keeps provision()'s flight open until the writes are finished, so an overlapping
  // call joins it rather than reading a half-stored set.
  co_await runInBackground(std::move(store));
  logLine(QStringLiteral("[AgentProvisionService] Provisioned agent (instance=%1)").arg(response.instanceId));
  co_return response;
}

}  // namespace zorva
