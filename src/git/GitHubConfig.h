#pragma once

#include <QString>
#include <QUrl>

namespace zorva {

class AppInfo;

// Where GitHub lives and who the app is to it: app-info entries, so tests and
// the demo point them at a loopback stand-in.
struct GitHubConfig {
  static inline const QString webURLKey = QStringLiteral("ZorvaGitHubWebURL");
  static inline const QString apiURLKey = QStringLiteral("ZorvaGitHubAPIURL");
  static inline const QString clientIDKey = QStringLiteral("ZorvaGitHubClientID");

  QUrl webBase;  // device-code and token endpoints; the host of GitHub remotes and credentials
  QUrl apiBase;  // the user record
  QString clientId;

  static GitHubConfig from(const AppInfo& info);
  static const GitHubConfig& main();

  // The web host as git's credential protocol names it ("github.com", or
  // "127.0.0.1:8080" with a port).
  QString credentialHost() const;
  QString credentialProtocol() const;
  // The web host name alone, lower case ("github.com").
  QString webHostName() const;
};

}  // namespace zorva
