#include "AgentService.h"

#include "StandInServer.h"

#include <QJsonDocument>

namespace zorva::standin {

namespace {

bool hasBearer(const RecordedRequest& request) {
  const QByteArray authorization = request.header("Authorization");
  // "Bearer " is 7 bytes, so a longer header carries at least one character of token: "Bearer x"
  // has 8 and passes. The token itself is not looked up.
  return authorization.startsWith("Bearer ") && authorization.size() > 7;
}

Reply unauthorized() { return Reply::json(R"({"message":"Unauthorized"})", 401); }

}  // namespace

// The server becomes the QObject parent and deletes the service, so callers must not delete the
// returned reference.
AgentService& installAgentService(StandInServer& server) { return *new AgentService(server); }

AgentService::AgentService(StandInServer& server) : QObject(&server) {
  proxyUrl = server.origin().toString() + QStringLiteral("/agent-proxy/v1");
  tokens = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("tok-1")},
                                  {QStringLiteral("prefix"), QStringLiteral("zva_3f9c")},
                                  {QStringLiteral("deviceName"), QStringLiteral("Рабочий ноутбук")},
                                  {QStringLiteral("lastUsedAt"), QStringLiteral("2026-11-30T08:15:00Z")},
                                  {QStringLiteral("expiresAt"), QStringLiteral("2027-05-30T08:15:00Z")}}};
  server.route("POST", QStringLiteral("/agent/provision"), [this](const RecordedRequest& request) {
    if (!hasBearer(request)) return unauthorized();
    // Counted after the bearer check, so refused requests leave it alone. With the default prefix
    // the first success yields "proxy-token-1" and "instance-1".
    ++provisioned_;
    const QJsonObject reply{{QStringLiteral("proxyToken"), proxyTokenPrefix + QString::number(provisioned_)},
                            {QStringLiteral("proxyUrl"), proxyUrl},
                            {QStringLiteral("instanceId"), QStringLiteral("instance-%1").arg(provisioned_)}};
    return Reply::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
  });
  QJsonArray models;
  for (const char* id : {"deepseek-v4-flash", "deepseek-v4-pro", "claude-sonnet-4-6", "gpt-5.4", "auto"})
    models.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)}, {QStringLiteral("object"), QStringLiteral("model")}});
  modelsReply = Reply::json(QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("list")},
                                                      {QStringLiteral("data"), models}})
                                .toJson(QJsonDocument::Compact));
  // The path repeats the suffix given to `proxyUrl` in this constructor; change both together.
  server.page("GET", QStringLiteral("/agent-proxy/v1/models"), [this](const RecordedRequest& request) {
    if (!request.header("Authorization").startsWith("Bearer " + proxyTokenPrefix.toUtf8())) return unauthorized();
    return modelsReply;
  });
  server.route("GET", QStringLiteral("/agent/token"), [this](const RecordedRequest& request) {
    if (!hasBearer(request)) return unauthorized();
    return Reply::json(QJsonDocument(QJsonObject{{QStringLiteral("data"), tokens}}).toJson(QJsonDocument::Compact));
  });
}

}  // namespace zorva::standin
