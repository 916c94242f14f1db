#pragma once

#include "api/APIError.h"
#include "api/HttpTransfer.h"
#include "json/Json.h"

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AppInfo;
class Cancellation;
class SecretStore;
class SerialWorker;
class UserDefaults;

// The one HTTP client of the service's REST API: base URL, default headers,
// the bearer token, the organization parameter, error mapping and the
// unauthorized reply. Every REST call of the app goes through request() or
// requestData().
class APIClient : public QObject {
  Q_OBJECT
 public:
  static inline const QString defaultBaseURL = QStringLiteral("https://api.zorva.net/api/v1");
  static inline const QString keychainService = QStringLiteral("com.zorvanet.app.auth");
  static inline const QString keychainAccount = QStringLiteral("authToken");
  static inline const QString currentOrganizationKey = QStringLiteral("currentOrganizationId");
  static inline const QString legacyTokenKey = QStringLiteral("com.zorvanet.authToken");
  static inline const QString olderLegacyTokenKey = QStringLiteral("authToken");
  static inline const QString groupSuiteName = QStringLiteral("group.com.zorvanet.app");

  struct Options {
    TransferLimits limits;
    // Where the group suite lives; the standard suites folder when empty.
    std::function<std::shared_ptr<UserDefaults>()> openGroupSuite;
  };

  static APIClient& shared();

  APIClient(const AppInfo& info, std::shared_ptr<SecretStore> secrets, UserDefaults& defaults, Options options,
            QObject* parent = nullptr);
  APIClient(const AppInfo& info, std::shared_ptr<SecretStore> secrets, UserDefaults& defaults,
            QObject* parent = nullptr);
  ~APIClient() override;

  const QString& baseURL() const { return baseURL_; }
  QString userAgent() const { return userAgent_; }

  // The bearer token as this process holds it. The secret store is read once
  // (loadAuthToken) and written in the background; these two never wait for
  // it, so the UI thread may call them freely. A token the store refused is
  // kept in memory for this process only.
  std::optional<QString> authToken() const;
  void setAuthToken(const std::optional<QString>& token);
  // The stored token, read from the secret store the first time (off the UI
  // thread, moving copies left by earlier versions) and from memory after
  // that, or after any setAuthToken. Every request awaits it first.
  QCoro::Task<std::optional<QString>> loadAuthToken();
  bool isAuthTokenLoaded() const { return tokenLoaded_; }
  // Ends when every write of the token asked for so far has reached the store.
  QCoro::Task<void> tokenStoreIdle();

  std::optional<QString> organizationId() const;
  QString apiHost() const;
  QUrl uploadURL() const;

  // For code that talks to the service outside request(): the same cookies,
  // headers and limits.
  QNetworkAccessManager& network() { return *network_; }
  void applyDefaultHeaders(QNetworkRequest& request) const;
  const TransferLimits& limits() const { return options_.limits; }
  // Whether the token may be sent to `url`: the base URL's own origin, over
  // https or plain http on a loopback host.
  bool mayCarryToken(const QUrl& url) const;

  template <class T>
  QCoro::Task<T> request(QString endpoint, QString method, std::optional<QJsonValue> body = std::nullopt,
                         Cancellation* cancel = nullptr) {
    const QByteArray bytes = co_await send(endpoint, method, body, /*dataVariant=*/false, cancel);
    try {
      co_return json::decodeBytes<T>(bytes);
    } catch (const json::DecodeError& e) {
      throw APIError::decoding(e.message());
    }
  }

  QCoro::Task<QByteArray> requestData(QString endpoint, QString method,
                                      std::optional<QJsonValue> body = std::nullopt,
                                      Cancellation* cancel = nullptr);

  // Whether `id` may be used as an organization id at all: ids are plain
  // identifiers, anything else is treated as no organization.
  static bool isPlainIdentifier(const QString& id);
  static bool endpointTakesOrganization(const QString& endpoint);

 Q_SIGNALS:
  // The stored token has been read, or replaced before the read ended.
  void authTokenReady();
  // The secret store refused a token that was set (a sign-in): it is kept for
  // this run only, and the next start is signed out. Once per process.
  void tokenNotRemembered();

 private:
  QCoro::Task<QByteArray> send(QString endpoint, QString method, std::optional<QJsonValue> body, bool dataVariant,
                               Cancellation* cancel);
  QCoro::Task<void> readStoredToken();
  QCoro::Task<void> storeToken(std::optional<QString> token);
  QCoro::Task<bool> keychainSave(QString token);
  void removeDefaultsCopies() const;
  void clearTokenAfterUnauthorized();

  QString baseURL_;
  QString userAgent_;
  std::shared_ptr<SecretStore> secrets_;
  UserDefaults& defaults_;
  Options options_;
  QNetworkAccessManager* network_;
  // Secret store calls may block for as long as the keyring takes (an unlock
  // prompt, a stuck daemon): they all run here, in the order they were made.
  std::unique_ptr<SerialWorker> secretsWorker_;
  std::optional<QString> token_;
  bool tokenLoaded_ = false;
  bool tokenLoading_ = false;
  quint64 tokenGeneration_ = 0;  // grows with each setAuthToken
  bool loggedStoreRefusal_ = false;
};

}  // namespace zorva
