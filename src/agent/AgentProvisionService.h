#pragma once

#include "json/Json.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;
class AppInfo;
class SecretStore;
class UserDefaults;

// The service's reply to a provisioning request: the model proxy's token and
// base URL and the user's agent instance.
struct AgentProvisionResponse {
  QString proxyToken;
  QString proxyUrl;
  QString instanceId;

  static AgentProvisionResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// What a caller of the model proxy needs: its OpenAI-compatible base URL and
// the bearer token.
struct ProxyCredentials {
  QString url;
  QString token;
};

// The proxy token travels only over https, or to this computer (the demo's
// and the tests' loopback proxy).
bool mayCarryProxyToken(const QUrl& url);

class AgentProvisionError : public std::exception {
 public:
  enum class Kind { notAuthenticated, backendUnavailable };
  explicit AgentProvisionError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  QString message() const;
  const char* what() const noexcept override;

 private:
  Kind kind_;
  mutable std::string what_;
};

// Obtains the model-proxy credentials from the service once and keeps them in
// the Secret Service. Values stored in plain settings by earlier versions are
// moved into the Secret Service when first read.
//
// loadString()/saveString() talk to the Secret Service synchronously: call them
// off the UI thread. Everything that returns a task does its blocking work on
// a background thread and resumes on the caller's thread.
class AgentProvisionService {
 public:
  static inline const QString keychainService = QStringLiteral("com.zorvanet.app");
  static inline const QString tokenAccount = QStringLiteral("agentProxyToken");
  static inline const QString urlAccount = QStringLiteral("agentProxyUrl");
  static inline const QString instanceAccount = QStringLiteral("agentProxyInstanceId");

  static AgentProvisionService& shared();

  AgentProvisionService(APIClient& client, std::shared_ptr<SecretStore> secrets, UserDefaults& defaults,
                        QString defaultProxyURL);

  // The stored credentials, or the service's new ones when none are stored.
  // Callers that ask while a provisioning is under way share its outcome, so
  // the model refresh at start and a first send make one request between them.
  QCoro::Task<AgentProvisionResponse> provision();
  // POST "/agent/provision" and store the reply.
  QCoro::Task<AgentProvisionResponse> fetchFromBackend();

  // The token and URL the model proxy is called with: the stored token (none
  // when there is none or it is empty) and the stored URL, else the default
  // proxy URL. Never calls the service.
  QCoro::Task<std::optional<ProxyCredentials>> proxyCredentials();
  // The same, synchronously, for code already off the UI thread.
  std::optional<ProxyCredentials> loadProxyCredentials();

  std::optional<QString> loadString(const QString& account);
  void saveString(const QString& value, const QString& account);

  // The OpenAI-compatible base URL used when none was provisioned.
  const QString& defaultProxyURL() const { return defaultProxyURL_; }
  static QString defaultProxyURL(const AppInfo& info);

 private:
  static QString legacyKey(const QString& account) { return keychainService + QLatin1Char('.') + account; }
  QCoro::Task<AgentProvisionResponse> provisionOnce();

  struct Flight;
  std::shared_ptr<Flight> flight_;

  APIClient& client_;
  std::shared_ptr<SecretStore> secrets_;
  UserDefaults& defaults_;
  QString defaultProxyURL_;
};

}  // namespace zorva
