#include "api/APIClient.h"

#include "api/Cancellation.h"
#include "platform/AppInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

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
      network_(new QNetworkAccessManager(this)) {
  const QJsonValue version = info.value(QStringLiteral("CFBundleShortVersionString"));
  userAgent_ = QStringLiteral(
                   "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                   "DedavUR/") +
               (version.isString() ? version.toString() : QStringLiteral("1.0"));
  network_->setCookieJar(new QNetworkCookieJar(network_));
  if (!options_.openGroupSuite) options_.openGroupSuite = [] { return UserDefaults::suite(groupSuiteName); };
}

APIClient::~APIClient() = default;

// ---- token store ----------------------------------------------------------

std::optional<QString> APIClient::keychainRead() const {
  const auto data = secrets_->read(keychainService, keychainAccount);
  if (!data) return std::nullopt;
  return strictUtf8(*data);
}

bool APIClient::keychainSave(const QString& token) const {
  secrets_->remove(keychainService, keychainAccount);
  const auto result = secrets_->write(keychainService, keychainAccount, token.toUtf8());
  if (!result.ok) logLine(QStringLiteral("⚠️ [APIClient] Keychain save failed: %1").arg(result.status));
  return result.ok;
}

void APIClient::keychainDelete() const { secrets_->remove(keychainService, keychainAccount); }

void APIClient::removeDefaultsCopies() const {
  defaults_.remove(legacyTokenKey);
  defaults_.remove(olderLegacyTokenKey);
  if (auto suite = options_.openGroupSuite()) suite->remove(olderLegacyTokenKey);
}

std::optional<QString> APIClient::authToken() const {
  if (auto stored = keychainRead(); stored && !stored->isEmpty()) return stored;
  if (memoryToken_ && !memoryToken_->isEmpty()) return memoryToken_;
  for (const QString& key : {legacyTokenKey, olderLegacyTokenKey}) {
    const auto legacy = defaults_.string(key);
    if (!legacy || legacy->isEmpty()) continue;
    // Earlier versions kept the token in plain settings: move it, and leave
    // the copy only while the secret store refuses it.
    if (keychainSave(*legacy)) defaults_.remove(key);
    return legacy;
  }
  return std::nullopt;
}

void APIClient::setAuthToken(const std::optional<QString>& token) {
  if (token) {
    memoryToken_.reset();
    if (!keychainSave(*token)) {
      // Losing the sign-in because the keyring is locked or missing would be
      // worse than keeping it for this run only; it is never written to disk.
      memoryToken_ = *token;
      if (!loggedStoreRefusal_) {
        loggedStoreRefusal_ = true;
        logLine(QStringLiteral("⚠️ [APIClient] Secret store refused the token; keeping it for this session only"));
      }
    }
    removeDefaultsCopies();
    return;
  }
  memoryToken_.reset();
  keychainDelete();
  removeDefaultsCopies();
}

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
    NotificationCenter::defaultCenter().post(Notifications::didReceiveUnauthorizedError);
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
    if (!dataVariant) logLine(QStringLiteral("🏢 [APIClient] Organization param added: org=") + *orgId);
  }

  const QUrl url(baseURL_ + fullEndpoint, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || !mayCarryToken(url))
    throw APIError::invalidURL();

  QNetworkRequest request(url);
  applyDefaultHeaders(request);
  // A redirect must never take the token to another origin.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  if (const auto token = authToken()) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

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
