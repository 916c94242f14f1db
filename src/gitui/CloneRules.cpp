/*
 * Supplies the clone forms with their host addresses, read from app info with public defaults, and
 * with text rules that keep no state. The rules turn a typed address and parent folder into the
 * path to clone into, and git's raw output into a few readable lines.
 */
#include "gitui/CloneRules.h"

#include <QRegularExpression>
#include <QUrl>

#include "git/GitHubConfig.h"
#include "platform/AppInfo.h"

namespace zorva {

namespace {

// The placeholders append "user/repo.git" straight to these prefixes, so the slash must be there
// exactly once.
QString withSlash(QString url) {
  if (!url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
  return url;
}

}  // namespace

CloneHosts CloneHosts::from(const AppInfo& info) {
  const GitHubConfig github = GitHubConfig::from(info);
  CloneHosts hosts;
  hosts.github = withSlash(github.webBase.toString());
  hosts.githubHost = github.webHostName();
  hosts.gitlab = withSlash(info.text(gitLabWebURLKey, QStringLiteral("https://gitlab.com")));
  hosts.bitbucket = withSlash(info.text(bitbucketWebURLKey, QStringLiteral("https://bitbucket.org")));
  return hosts;
}

const CloneHosts& CloneHosts::main() {
  // Built on the first call and kept for the life of the process.
  static const CloneHosts hosts = from(AppInfo::main());
  return hosts;
}

namespace clonerules {

QString trimmedUrl(const QString& url) { return url.trimmed(); }

QString repositoryName(const QString& url) {
  QString text = trimmedUrl(url);
  while (text.endsWith(QLatin1Char('/'))) text.chop(1);
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  QString last = slash < 0 ? text : text.mid(slash + 1);
  last.remove(QStringLiteral(".git"));
  return last;
}

QString destination(const QString& parent, const QString& url) {
  QString base = parent;
  while (base.endsWith(QLatin1Char('/')) && base.size() > 1) base.chop(1);
  // The loop above leaves a lone "/" standing, so the root is joined without a second slash: "/"
  // gives "/repo", while "/work//" gives "/work/repo".
  if (base == QLatin1String("/")) return base + repositoryName(url);
  return base + QLatin1Char('/') + repositoryName(url);
}

bool canClone(const QString& url, const QString& parent) {
  return !trimmedUrl(url).isEmpty() && !parent.trimmed().isEmpty();
}

QString defaultParent(const QString& home) { return home + QStringLiteral("/Developer"); }

QString sshAddress(const QString& hostname) { return QStringLiteral("git@") + hostname + QLatin1Char(':'); }

QString progressLines(const QString& chunk, int maxLines) {
  static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
  QStringList lines = chunk.split(breaks, Qt::SkipEmptyParts);
  for (QString& line : lines) line = line.trimmed();
  // Lines of blanks become empty only after trimming, so they are dropped here, before the count;
  // otherwise they would use up places among the last maxLines. For example, "10%\r20%\r  \n" with
  // a limit of 1 gives "20%".
  lines.removeAll(QString());
  if (lines.size() > maxLines) lines = lines.mid(lines.size() - maxLines);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace clonerules

}  // namespace zorva
