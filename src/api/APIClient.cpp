#include "api/APIClient.h"

#include "api/Cancellation.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/SerialWorker.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// The UTF-8 text of the first `limit` bytes; empty when they are not valid
// UTF-8 (a cut through a multi-byte character included).
QString utf8Preview(const QByteArray& bytes, qsizetype limit) {
  return strictUtf8(bytes.left(limit)).value_or(QString());
}

QString resolveBaseURL(const AppInfo& info) {
  const QJsonValue v = info.value(QStringLiteral("ZorvaAPIBaseURL"));
  if (v.isString() && !v.toString().isEmpty()) return v.toString();
  return APIClient::defaultBaseURL;
}

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

APIClient& APIClient::shared() {
  static APIClient* client = [] {
    auto* c = new APIClient(AppInfo::main(), SecretStore::system(), UserDefaults::standard());
    if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
    // The first request should not have to wait for the keyring: start reading now.
    c->readStoredToken();
    return c;
  }();
  return *client;
}

APIClient::APIClient(const AppInfo& info, std::shared_ptr<SecretStore> secrets, UserDefaults& defaults,
                     QObject* parent)
    : APIClient(info, std::move(secrets), defaults, Options{}, parent) {}

APIClient::APIClient(const AppInfo& info, std::shared_ptr<SecretStore> secrets, UserDefaults& defaults,
                     Options options, QObject* parent)
    : QObject(parent),
      baseURL_(resolveBaseURL(info)),
      secrets_(std::move(secrets)),
      defaults_(defaults),
      options_(std::move(options)),
      network_(new QNetworkAccessManager(this)),
      secretsWorker_(std::make_unique<SerialWorker>(QStringLiteral("zorva-secrets"))) {
  const QJsonValue version = info.value(QStringLiteral("CFBundleShortVersionString"));
  userAgent_ = QStringLiteral(
                   "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                   "DedavUR/") +
               (version.isString() ? version.toString() : QStringLiteral("1.0"));
  network_->setCookieJar(new QNetworkCookieJar(network_));
  if (!options_.openGroupSuite)
    options_.openGroupSuite = []() -> std::shared_ptr<UserDefaults> {
      // Only an earlier version's file: none is made where there was none.
      if (!QFileInfo::exists(UserDefaults::storeDirectory() + QLatin1Char('/') + groupSuiteName + QStringLiteral(".conf")))
        return nullptr;
      return UserDefaults::suite(groupSuiteName);
    };
  // A token written just before quitting must still reach the store; a
  // keyring that never answers does not hold the exit up for long.
  if (QCoreApplication* app = QCoreApplication::instance())
    QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { secretsWorker_->drain(3000); });
}

APIClient::~APIClient() = default;

namespace {

// On the secrets worker: the token copy an earlier version kept in the group
// suite goes, and the suite's file is left owner-only.
void removeGroupSuiteCopy(const std::function<std::shared_ptr<UserDefaults>()>& open) {
  const std::shared_ptr<UserDefaults> suite = open ? open() : nullptr;
  if (!suite || !suite->contains(APIClient::olderLegacyTokenKey)) return;
  suite->remove(APIClient::olderLegacyTokenKey);
  suite->sync();
  logLine(QStringLiteral("🧹 [APIClient] Removed an old copy of the sign-in token from the group settings"));
}

}  // namespace

// ---- token store ----------------------------------------------------------

std::optional<QString> APIClient::authToken() const {
  if (!token_ || token_->isEmpty()) return std::nullopt;
  return token_;
}

QCoro::Task<std::optional<QString>> APIClient::loadAuthToken() {
  if (!tokenLoaded_) {
    QPointer<APIClient> self(this);
    if (!tokenLoading_) readStoredToken();
    if (!tokenLoaded_) co_await qCoro(this, &APIClient::authTokenReady);
    if (!self) co_return std::nullopt;
  }
  co_return authToken();
}

// Runs once; nobody awaits it, so it lets no exception out.
QCoro::Task<void> APIClient::readStoredToken() {
  QPointer<APIClient> self(this);
  tokenLoading_ = true;
  const quint64 generation = tokenGeneration_;
  // At every start, not only at the next sign-in: an earlier version's group
  // suite may be readable by all and hold a copy of the token, which is
  // never read. Its file is made private as it opens.
  secretsWorker_->start([open = options_.openGroupSuite] { removeGroupSuiteCopy(open); });
  std::shared_ptr<SecretStore> secrets = secrets_;
  std::optional<QString> stored;
  try {
    const auto read = [secrets]() -> std::optional<QByteArray> {
      return secrets->read(keychainService, keychainAccount);
    };
    if (const auto data = co_await secretsWorker_->run(read)) stored = strictUtf8(*data);
  } catch (...) {
    // A store that fails to answer holds no token.
  }
  if (!self) co_return;
  // A token set meanwhile is newer than whatever the store held.
  if (generation == tokenGeneration_) {
    if (stored && !stored->isEmpty()) {
      token_ = stored;
    } else {
      for (const QString& key : {legacyTokenKey, olderLegacyTokenKey}) {
        const auto legacy = defaults_.string(key);
        if (!legacy || legacy->isEmpty()) continue;
        token_ = legacy;
        // Earlier versions kept the token in plain settings: move it, and
        // leave the copy only while the secret store refuses it.
        const bool saved = co_await keychainSave(*legacy);
        if (!self) co_return;
        if (saved) defaults_.remove(key);
        break;
      }
    }
  }
  tokenLoading_ = false;
  if (tokenLoaded_) co_return;  // a set has already announced it
  tokenLoaded_ = true;
  Q_EMIT authTokenReady();
}

QCoro::Task<bool> APIClient::keychainSave(QString token) {
  QPointer<APIClient> self(this);
  std::shared_ptr<SecretStore> secrets = secrets_;
  const auto save = [secrets, bytes = token.toUtf8()] {
    secrets->remove(keychainService, keychainAccount);
    return secrets->write(keychainService, keychainAccount, bytes);
  };
  SecretStore::WriteResult result;
  try {
    result = co_await secretsWorker_->run(save);
  } catch (...) {
    result = {false, -1};
  }
  if (self && !result.ok) logLine(u"⚠️ [APIClient] Keychain save failed: %1", result.status);
  co_return result.ok;
}

// Queued behind every earlier store call, so the last token set is the one stored.
QCoro::Task<void> APIClient::storeToken(std::optional<QString> token) {
  QPointer<APIClient> self(this);
  if (!token) {
    std::shared_ptr<SecretStore> secrets = secrets_;
    const auto remove = [secrets] { secrets->remove(keychainService, keychainAccount); };
    try {
      co_await secretsWorker_->run(remove);
    } catch (...) {
    }
    co_return;
  }
  const bool saved = co_await keychainSave(*token);
  if (!self || saved || loggedStoreRefusal_) co_return;
  // Losing the sign-in because the keyring is locked or missing would be
  // worse than keeping it for this run only; it is never written to disk.
  loggedStoreRefusal_ = true;
  logLine(QStringLiteral("⚠️ [APIClient] Secret store refused the token; keeping it for this session only"));
  Q_EMIT tokenNotRemembered();
}

void APIClient::removeDefaultsCopies() const {
  defaults_.remove(legacyTokenKey);
  defaults_.remove(olderLegacyTokenKey);
  // The suite's file is read and written off the window's thread.
  secretsWorker_->start([open = options_.openGroupSuite] { removeGroupSuiteCopy(open); });
}

void APIClient::setAuthToken(const std::optional<QString>& token) {
  ++tokenGeneration_;
  token_ = token;
  storeToken(token);
  removeDefaultsCopies();
  if (tokenLoaded_) return;
  tokenLoaded_ = true;
  Q_EMIT authTokenReady();
}

QCoro::Task<void> APIClient::tokenStoreIdle() { co_await secretsWorker_->idle(); }

// ---- configuration ------------------------------------------------------

bool APIClient::isPlainIdentifier(const QString& id) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  return plain.match(id).hasMatch();
}

std::optional<QString> APIClient::organizationId() const {
  const auto id = defaults_.string(currentOrganizationKey);
  if (!id || !isPlainIdentifier(*id)) return std::nullopt;
  return id;
}

QString APIClient::apiHost() const {
  const QUrl url(baseURL_);
  if (url.isValid() && !url.host().isEmpty()) return url.host();
  return QUrl(defaultBaseURL).host();
}

QUrl APIClient::uploadURL() const { return QUrl(baseURL_ + QStringLiteral("/storage/upload")); }

bool APIClient::mayCarryToken(const QUrl& url) const {
  const QUrl base(baseURL_);
  if (!url.isValid() || !base.isValid()) return false;
  const bool secure = base.scheme() == QLatin1String("https") ||
                      (base.scheme() == QLatin1String("http") && isLoopbackHost(base.host()));
  return secure && url.scheme() == base.scheme() && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
         url.port(base.scheme() == QLatin1String("https") ? 443 : 80) ==
             base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
}

void APIClient::applyDefaultHeaders(QNetworkRequest& request) const {
  request.setRawHeader("User-Agent", userAgent_.toUtf8());
  request.setRawHeader("Accept", "application/json, text/plain, */*");
  request.setRawHeader("Accept-Language", "ru-RU,ru;q=0.9,en;q=0.8");
}

bool APIClient::endpointTakesOrganization(const QString& endpoint) {
  for (const char* excluded : {"/messages", "/storage", "/sockets"})
    if (endpoint.contains(QLatin1String(excluded))) return false;
  return true;
}

// ---- the request pipeline -------------------------------------------------

QCoro::Task<QByteArray> APIClient::requestData(QString endpoint, QString method, std::optional<QJsonValue> body,
                                               Cancellation* cancel) {
  co_return co_await send(std::move(endpoint), std::move(method), std::move(body), /*dataVariant=*/true, cancel);
}

void APIClient::clearTokenAfterUnauthorized() {
  setAuthToken(std::nullopt);
  QTimer::singleShot(0, &NotificationCenter::defaultCenter(), [] {
    NotificationCenter::defaultCenter().post(notifications::didReceiveUnauthorizedError);
  });
}

QCoro::Task<QByteArray> APIClient::send(QString endpoint, QString method, std::optional<QJsonValue> body,
                                        bool dataVariant, Cancellation* cancel) {
  const auto orgId = organizationId();
  if (!dataVariant)
    logLine(u"🏢 [APIClient] organizationId for %1: %2", endpoint, orgId.value_or(QStringLiteral("nil")));

  QString fullEndpoint = endpoint;
  if (orgId && endpointTakesOrganization(endpoint)) {
    fullEndpoint += endpoint.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    fullEndpoint += QStringLiteral("org=") + QString::fromLatin1(QUrl::toPercentEncoding(*orgId));
    if (!dataVariant) logLine(u"🏢 [APIClient] Organization param added: org=%1", *orgId);
  }

  const QUrl url(baseURL_ + fullEndpoint, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || !mayCarryToken(url))
    throw APIError::invalidURL();

  QNetworkRequest request(url);
  applyDefaultHeaders(request);
  // A redirect must never take the token to another origin.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  if (const auto token = co_await loadAuthToken()) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

  QByteArray payload;
  if (body) {
    request.setRawHeader("Content-Type", "application/json");
    payload = json::toBytes(*body);
  }

  if (dataVariant) logLine(u"🚀 [APIClient] RequestData: %1 %2", method, fullEndpoint);

  const HttpResponse response =
      co_await sendHttp(*network_, request, method.toUtf8(), payload, options_.limits, cancel);

  if (!dataVariant && response.contentType.toLower().contains("text/html")) {
    logLine(u"🛑 [APIClient] WAF HTML challenge: %1 %2 — %3", method, endpoint, utf8Preview(response.body, 150));
    throw APIError::serviceUnavailable();
  }

  if (response.status < 200 || response.status > 299) {
    const std::optional<QString> text = strictUtf8(response.body);
    // The service's body can be a whole error page: a few hundred characters tell what went wrong.
    logLine(u"❌ [APIClient] %1%2 -> %3: %4", dataVariant ? QStringLiteral("RequestData ") : method + QLatin1Char(' '),
            endpoint, response.status, text ? logSnippet(*text) : QStringLiteral("no body"));
    if (response.status == 401 && (dataVariant || !endpoint.startsWith(QLatin1String("/auth/"))))
      clearTokenAfterUnauthorized();
    throw APIError::server(response.status, text);
  }

  if (dataVariant) logLine(u"✅ [APIClient] Got Data: %1 bytes", response.body.size());
  co_return response.body;
}

}  // namespace zorva
