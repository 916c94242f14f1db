#pragma once

#include <QString>
#include <QStringList>

namespace zorva {

class AppInfo;

// The hosting services the clone forms offer as quick inserts, and the
// addresses their fields show as examples: app-info entries, so the demo and
// tests may point them elsewhere.
struct CloneHosts {
  static inline const QString gitLabWebURLKey = QStringLiteral("ZorvaGitLabWebURL");
  static inline const QString bitbucketWebURLKey = QStringLiteral("ZorvaBitbucketWebURL");

  // Each with its trailing slash: "https://github.com/".
  QString github;
  QString gitlab;
  QString bitbucket;
  // GitHub's host name alone, for the SSH example ("github.com").
  QString githubHost;

  static CloneHosts from(const AppInfo& info);
  static const CloneHosts& main();

  // The URL field's example: "https://github.com/user/repo.git".
  QString urlPlaceholder() const { return github + QStringLiteral("user/repo.git"); }
  // The SSH field's example: "git@github.com:user/repo.git".
  QString sshPlaceholder() const { return QStringLiteral("git@") + githubHost + QStringLiteral(":user/repo.git"); }
};

// The rules of the clone forms, shared by the clone and the import sheet.
namespace clonerules {

// The address as used: white space and line breaks removed at both ends.
QString trimmedUrl(const QString& url);
// The folder a clone of `url` gets: the last path component of the trimmed
// address (trailing slashes ignored; the whole text without a slash), with
// every ".git" in it removed.
QString repositoryName(const QString& url);
// Where a clone of `url` goes: the parent exactly as typed, one slash, the
// repository's name.
QString destination(const QString& parent, const QString& url);
// Both the trimmed address and the trimmed parent are non-empty.
bool canClone(const QString& url, const QString& parent);
// The clone sheet's parent folder when none is given: "<home>/Developer".
QString defaultParent(const QString& home);
// The address a click on an SSH host puts in the field: "git@<host name>:".
QString sshAddress(const QString& hostname);
// git's progress chunk as lines for the eye: carriage returns end a line as
// new lines do, empty lines go, the last `maxLines` stay.
QString progressLines(const QString& chunk, int maxLines);

}  // namespace clonerules

}  // namespace zorva
