#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace zorva::standin {

class StandInServer;

// GitHub's device-flow sign-in and user record on loopback: the web host's
// "/login/device/code" and "/login/oauth/access_token" and the API host's
// "/user". The test scripts the token endpoint's answers one by one.
class GitHubStandIn : public QObject {
  Q_OBJECT
 public:
  static inline const QString clientId = QStringLiteral("Ov23liStandInClient00");

  // `web` and `api` may be the same server.
  GitHubStandIn(StandInServer& web, StandInServer& api, QObject* parent = nullptr);

  // The code reply; a raw body replaces it when set.
  QJsonObject deviceCodeReply{
      {QStringLiteral("device_code"), QStringLiteral("dev-code-1")},
      {QStringLiteral("user_code"), QStringLiteral("WDJB-MJHT")},
      {QStringLiteral("verification_uri"), QStringLiteral("https://github.example/login/device")},
      {QStringLiteral("expires_in"), 900},
      {QStringLiteral("interval"), 5}};
  std::optional<QByteArray> rawDeviceCodeReply;
  // Answers of the token endpoint, in order; "authorization_pending" once they run out.
  QList<QByteArray> tokenReplies;
  // User records by access token; any other token gets GitHub's 401 object.
  QHash<QString, QJsonObject> users;
  // The repository list ("/user/repos") by access token, as raw bodies; any
  // other token gets GitHub's 401 object.
  QHash<QString, QByteArray> repos;
  int repoListRequests() const { return repoListRequests_; }
  // The last repository list request, as received.
  QString lastRepoListQuery() const { return lastRepoListQuery_; }
  QByteArray lastRepoListAccept() const { return lastRepoListAccept_; }

  int tokenPolls() const { return tokenPolls_; }
  // The last token request's JSON body.
  QJsonObject lastTokenRequest() const { return lastTokenRequest_; }
  QJsonObject lastCodeRequest() const { return lastCodeRequest_; }

  static QByteArray error(const QString& code);
  static QByteArray accessToken(const QString& token);

 private:
  int tokenPolls_ = 0;
  int repoListRequests_ = 0;
  QString lastRepoListQuery_;
  QByteArray lastRepoListAccept_;
  QJsonObject lastTokenRequest_;
  QJsonObject lastCodeRequest_;
};

}  // namespace zorva::standin
