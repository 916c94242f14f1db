#pragma once

#include "json/Json.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// One access token of the user's agent devices, as the service describes it.
// The dates stay the texts the service sends.
struct AgentTokenInfo {
  QString id;
  QString prefix;
  QString deviceName;
  std::optional<QString> lastUsedAt;
  QString expiresAt;

  static AgentTokenInfo fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AgentTokenInfo&) const = default;
};

// Reads the signed-in user's agent access tokens; it neither creates nor
// revokes them. Every failure is the API client's error, unchanged.
class AgentTokenService {
 public:
  static AgentTokenService& shared();
  explicit AgentTokenService(APIClient& client) : client_(client) {}

  // GET "/agent/token": the tokens in the order of the reply.
  QCoro::Task<QList<AgentTokenInfo>> listTokens();

 private:
  APIClient& client_;
};

}  // namespace zorva
