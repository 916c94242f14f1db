#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "StandInServer.h"

namespace zorva::standin {

// The agent endpoints: POST "/agent/provision" hands out the model-proxy
// credentials of the signed-in user, GET "/agent/token" lists the user's
// agent access tokens. Both want a bearer token. The model proxy itself
// answers its model listing, GET "<proxyUrl>/models", to the proxy token.
// GET "/agent/version" (no token) describes the runtime bundle, served at
// `bundlePath` (a whole path, outside the API) as `bundleReply`: tests put a
// gzip tar of the stand-in runtime there.
class AgentService : public QObject {
  Q_OBJECT
 public:
  explicit AgentService(StandInServer& server);

  // What provisioning answers; instance ids count up per request.
  QString proxyUrl;
  QString proxyTokenPrefix = QStringLiteral("proxy-token-");
  QJsonArray tokens;
  // What the proxy's model listing answers (an OpenAI-style {"data":[{"id":…}]}).
  Reply modelsReply;

  int provisionCount() const { return provisioned_; }

  QJsonObject version;
  QString bundlePath = QStringLiteral("/downloads/zudovada-linux.tar.gz");
  Reply bundleReply;
  QString bundleURL() const;
  int versionRequests = 0;
  int bundleRequests = 0;

 private:
  StandInServer& server_;
  int provisioned_ = 0;
};

AgentService& installAgentService(StandInServer& server);

}  // namespace zorva::standin
