/*
 * Asks the GitHub API for one page of the signed-in user's repositories, turns the JSON body into
 * records and narrows such a list by a search text. fetch awaits the transfer and hands the body
 * to parse, so a transfer that throws and a body that cannot be used both reach the caller as an
 * empty optional. filter works on a list already in memory and sends nothing.
 */
#include "gitui/GitHubRepos.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

#include "api/HttpTransfer.h"

namespace zorva::githubrepos {

namespace {

QString textOr(const QJsonObject& object, const QString& key) {
  const QJsonValue v = object.value(key);
  return v.isString() ? v.toString() : QString();
}

}  // namespace

std::optional<QList<GitHubRepo>> parse(const QByteArray& body) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  const QJsonArray array = doc.array();
  // A pass of its own, ahead of any building: one element that is not an object rejects the whole
  // reply, while an object lacking a name or address costs only its own entry.
  for (const QJsonValue& v : array)
    if (!v.isObject()) return std::nullopt;
  QList<GitHubRepo> repos;
  for (const QJsonValue& v : array) {
    const QJsonObject o = v.toObject();
    const QJsonValue fullName = o.value(QStringLiteral("full_name"));
    const QJsonValue cloneUrl = o.value(QStringLiteral("clone_url"));
    if (!fullName.isString() || !cloneUrl.isString()) continue;
    GitHubRepo repo;
    repo.fullName = fullName.toString();
    repo.cloneUrl = cloneUrl.toString();
    repo.description = textOr(o, QStringLiteral("description"));
    repo.language = textOr(o, QStringLiteral("language"));
    const QJsonValue isPrivate = o.value(QStringLiteral("private"));
    // Anything but a JSON true, a missing value included, counts as public.
    repo.isPrivate = isPrivate.isBool() && isPrivate.toBool();
    repos.append(repo);
  }
  return repos;
}

QList<GitHubRepo> filter(const QList<GitHubRepo>& repos, const QString& search) {
  if (search.isEmpty()) return repos;
  QList<GitHubRepo> out;
  for (const GitHubRepo& r : repos)
    if (r.fullName.contains(search, Qt::CaseInsensitive) || r.description.contains(search, Qt::CaseInsensitive))
      out.append(r);
  return out;
}

QCoro::Task<std::optional<QList<GitHubRepo>>> fetch(QNetworkAccessManager& network, GitHubConfig config,
                                                    QString token) {
  // listPath starts with a slash, so those ending the base go: "/v3/" would otherwise give
  // "/v3//user/repos".
  QString base = config.apiBase.toString();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  QNetworkRequest request(QUrl(base + listPath));
  request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
  request.setRawHeader("Accept", "application/json");
  TransferLimits limits;
  limits.idle = std::chrono::milliseconds(60000);
  limits.whole = std::chrono::milliseconds(60000);
  HttpResponse reply;
  try {
    reply = co_await sendHttp(network, request, "GET", {}, limits);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  // The status is not looked at: an error reply is an object, which parse refuses.
  co_return parse(reply.body);
}

}  // namespace zorva::githubrepos
