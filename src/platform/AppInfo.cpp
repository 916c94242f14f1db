/*
 * Gathers the application's information keys and answers lookups in them. loadBundled reads the
 * JSON resource and then lays the non-empty environment variables over it. main does this once and
 * keeps the result, so a variable set after its first call changes nothing there.
 */
#include "platform/AppInfo.h"

#include <QFile>
#include <QJsonDocument>

namespace zorva {

QJsonObject AppInfo::loadBundled() {
  QFile file(QStringLiteral(":/zorva/app-info.json"));
  QJsonObject values;
  // An unreadable or malformed resource leaves the object empty; the overrides below still apply.
  if (file.open(QIODevice::ReadOnly)) values = QJsonDocument::fromJson(file.readAll()).object();
  const QByteArray apiOverride = qgetenv("ZORVA_API_BASE_URL");
  if (!apiOverride.isEmpty()) values.insert(QStringLiteral("ZorvaAPIBaseURL"), QString::fromUtf8(apiOverride));
  const QByteArray webOverride = qgetenv("ZORVA_WEBSITE_URL");
  if (!webOverride.isEmpty()) values.insert(QStringLiteral("ZorvaWebsiteURL"), QString::fromUtf8(webOverride));
  const QByteArray proxyOverride = qgetenv("ZORVA_AGENT_PROXY_URL");
  if (!proxyOverride.isEmpty())
    values.insert(QStringLiteral("ZorvaAgentProxyURL"), QString::fromUtf8(proxyOverride));
  // GitHub's sign-in and API hosts, for the demo's stand-in of them.
  const QByteArray githubWeb = qgetenv("ZORVA_GITHUB_WEB_URL");
  if (!githubWeb.isEmpty()) values.insert(QStringLiteral("ZorvaGitHubWebURL"), QString::fromUtf8(githubWeb));
  const QByteArray githubApi = qgetenv("ZORVA_GITHUB_API_URL");
  if (!githubApi.isEmpty()) values.insert(QStringLiteral("ZorvaGitHubAPIURL"), QString::fromUtf8(githubApi));
  return values;
}

const AppInfo& AppInfo::main() {
  static const AppInfo info(loadBundled());
  return info;
}

QString AppInfo::text(const QString& key, const QString& fallback) const {
  const QJsonValue v = values_.value(key);
  // An empty string is still a string and is returned as it is; a number gives the fallback.
  return v.isString() ? v.toString() : fallback;
}

}  // namespace zorva
