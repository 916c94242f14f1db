/*
 * Reads GitHub's addresses and the client id from app-info entries, falling back to the public
 * hosts for the addresses, and derives the host and protocol strings that credentials are matched
 * by.
 */
#include "git/GitHubConfig.h"

#include "platform/AppInfo.h"

namespace zorva {

GitHubConfig GitHubConfig::from(const AppInfo& info) {
  GitHubConfig config;
  config.webBase = QUrl(info.text(webURLKey, QStringLiteral("https://github.com")));
  config.apiBase = QUrl(info.text(apiURLKey, QStringLiteral("https://api.github.com")));
  config.clientId = info.text(clientIDKey);
  return config;
}

const GitHubConfig& GitHubConfig::main() {
  static const GitHubConfig config = from(AppInfo::main());
  return config;
}

QString GitHubConfig::credentialHost() const {
  const QString host = webBase.host().toLower();
  // QUrl reports -1 when the address names no port, so nothing is appended then.
  return webBase.port() > 0 ? host + QLatin1Char(':') + QString::number(webBase.port()) : host;
}

QString GitHubConfig::credentialProtocol() const { return webBase.scheme().toLower(); }

QString GitHubConfig::webHostName() const { return webBase.host().toLower(); }

}  // namespace zorva
