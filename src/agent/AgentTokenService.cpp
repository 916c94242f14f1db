/*
 * Fetches the user's agent tokens with one GET and maps them to and from JSON. The client decodes
 * the reply into AgentTokenListResponse, a wrapper that only unpacks the "data" key, and
 * listTokens hands on its list.
 */
#include "agent/AgentTokenService.h"

#include "api/APIClient.h"
#include "platform/Log.h"

namespace zorva {

namespace {

struct AgentTokenListResponse {
  QList<AgentTokenInfo> data;
  static AgentTokenListResponse fromJson(const json::Object& o) {
    return {o.required<QList<AgentTokenInfo>>(QStringLiteral("data"))};
  }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("data"), data); }
};

}  // namespace

AgentTokenInfo AgentTokenInfo::fromJson(const json::Object& o) {
  // The values fill the struct by position, and four of the five are plain texts, so reordering
  // the fields without this list would swap them unnoticed. Only lastUsedAt may be absent.
  return {o.required<QString>(QStringLiteral("id")), o.required<QString>(QStringLiteral("prefix")),
          o.required<QString>(QStringLiteral("deviceName")), o.optional<QString>(QStringLiteral("lastUsedAt")),
          o.required<QString>(QStringLiteral("expiresAt"))};
}

QJsonObject AgentTokenInfo::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("prefix"), prefix)
      .set(QStringLiteral("deviceName"), deviceName)
      .set(QStringLiteral("lastUsedAt"), lastUsedAt)
      .set(QStringLiteral("expiresAt"), expiresAt);
}

AgentTokenService& AgentTokenService::shared() {
  static AgentTokenService service(APIClient::shared());
  return service;
}

QCoro::Task<QList<AgentTokenInfo>> AgentTokenService::listTokens() {
  const auto reply =
      co_await client_.request<AgentTokenListResponse>(QStringLiteral("/agent/token"), QStringLiteral("GET"));
  logLine(u"[AgentTokenService] Listed %1 token(s)", reply.data.size());
  co_return reply.data;
}

}  // namespace zorva
