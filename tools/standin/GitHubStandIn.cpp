/*
 * Answers the sign-in, user and repository requests from public fields that are read when a
 * request arrives, so a test can change them between two requests. The sign-in handlers keep the
 * last request body, and the token handler uses up one scripted reply per poll. The two API
 * handlers look the bearer token up in separate tables.
 */
#include "GitHubStandIn.h"

#include <QJsonDocument>

#include "StandInServer.h"

namespace zorva::standin {

namespace {
QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// No value means the header is absent or has another scheme; the match is case-sensitive, and 7 is
// the length of "Bearer ".
std::optional<QString> bearer(const RecordedRequest& request) {
  const QByteArray authorization = request.header("Authorization");
  if (!authorization.startsWith("Bearer ")) return std::nullopt;
  return QString::fromUtf8(authorization.mid(7));
}

// GitHub's answer to a missing, wrong or expired token.
Reply badCredentials() {
  return Reply::json(compact({{QStringLiteral("message"), QStringLiteral("Bad credentials")}}), 401);
}
}  // namespace

QByteArray GitHubStandIn::error(const QString& code) {
  return compact({{QStringLiteral("error"), code}, {QStringLiteral("error_description"), code}});
}

QByteArray GitHubStandIn::accessToken(const QString& token) {
  return compact({{QStringLiteral("access_token"), token},
                  {QStringLiteral("token_type"), QStringLiteral("bearer")},
                  {QStringLiteral("scope"), QStringLiteral("repo,read:user")}});
}

GitHubStandIn::GitHubStandIn(StandInServer& web, StandInServer& api, QObject* parent) : QObject(parent) {
  web.page("POST", QStringLiteral("/login/device/code"), [this](const RecordedRequest& request) {
    lastCodeRequest_ = QJsonDocument::fromJson(request.body).object();
    // A raw body goes out untouched, which allows replies that are not valid JSON.
    return Reply::json(rawDeviceCodeReply.value_or(compact(deviceCodeReply)));
  });
  web.page("POST", QStringLiteral("/login/oauth/access_token"), [this](const RecordedRequest& request) {
    ++tokenPolls_;
    lastTokenRequest_ = QJsonDocument::fromJson(request.body).object();
    // GitHub answers the device flow's waiting states with status 200.
    return Reply::json(tokenReplies.isEmpty() ? error(QStringLiteral("authorization_pending"))
                                              : tokenReplies.takeFirst());
  });
  api.page("GET", QStringLiteral("/user"), [this](const RecordedRequest& request) {
    const std::optional<QString> token = bearer(request);
    if (!token || !users.contains(*token)) return badCredentials();
    return Reply::json(compact(users.value(*token)));
  });
  api.page("GET", QStringLiteral("/user/repos"), [this](const RecordedRequest& request) {
    // Counted and recorded before the token check, so refused requests show up as well.
    ++repoListRequests_;
    lastRepoListQuery_ = request.rawQuery;
    lastRepoListAccept_ = request.header("Accept");
    const std::optional<QString> token = bearer(request);
    // A token listed only in users still gets 401 here.
    if (!token || !repos.contains(*token)) return badCredentials();
    return Reply::json(repos.value(*token));
  });
}

}  // namespace zorva::standin
