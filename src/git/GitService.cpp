/*
 * Keeps a published picture of one working folder and runs the git commands that change it.
 * refresh() has a worker thread read everything into a Snapshot, which runRefresh() then moves
 * into the members and announces by signal, unless a newer refresh has begun. Operations that
 * change the repository await git and then call refresh() instead of editing the members
 * themselves. generateCommitMessage() stands apart: it sends a summary of the changes to a chat
 * endpoint and returns the suggested text. The service may be destroyed during an await, so
 * coroutines that use it afterwards check a QPointer first.
 */
#include "git/GitService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>

#include "agent/AgentProvisionService.h"
#include "api/APIError.h"
#include "api/HttpTransfer.h"
#include "git/GitHubConfig.h"
#include "git/GitProcess.h"
#include "git/ProxyCredentialsSource.h"
#include "platform/AppInfo.h"
#include "platform/Background.h"
#include "platform/Log.h"

namespace zorva {

namespace {

// With an empty working directory a child process would inherit the app's own current folder; the
// home folder is used instead.
QString runIn(const QString& folder) { return folder.isEmpty() ? QDir::homePath() : folder; }

// Takes one of the two letters of a status entry. Letters without a case of their own, such as 'T'
// for a changed file type or 'C' for a copy, count as modified.
GitFileStatus statusForLetter(QChar letter) {
  switch (letter.unicode()) {
    case 'M':
      return GitFileStatus::modified;
    case 'A':
      return GitFileStatus::added;
    case 'D':
      return GitFileStatus::deleted;
    case 'R':
      return GitFileStatus::renamed;
    case '?':
      return GitFileStatus::untracked;
    case 'U':
      return GitFileStatus::conflicted;
    default:
      return GitFileStatus::modified;
  }
}

// git's unmerged pairs: both sides touched the file.
bool isUnmerged(QChar x, QChar y) {
  // AA and DD contain no U, yet they are conflicts too. Without the two extra tests AA would be
  // shown as a plain staged addition.
  return x == QLatin1Char('U') || y == QLatin1Char('U') || (x == QLatin1Char('A') && y == QLatin1Char('A')) ||
         (x == QLatin1Char('D') && y == QLatin1Char('D'));
}

// A refresh's reads: the repository check, then six reads side by side, all
// on a worker thread (git is started, waited for and parsed there), so the
// window's thread only publishes the result. Nothing here touches the service.
struct Snapshot {
  // While this is false the other fields keep their defaults, and runRefresh() clears the
  // published data instead of copying them.
  bool repo = false;
  // Empty when HEAD is detached, as git then prints no branch name.
  QString branch;
  QList<GitChangedFile> files;
  QList<GitCommit> commits;
  QList<GitBranch> branches;
  GitAheadBehind counts;
  std::optional<QString> remoteUrl;
  GitRemoteHost host = GitRemoteHost::none;
};

Snapshot readSnapshot(const QString& dir, const QString& githubHost) {
  Snapshot snap;
  auto top = GitProcess::startBlocking({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, dir);
  const GitResult topResult = GitProcess::finish(top);
  const QString topLevel = topResult.output.trimmed();
  // The folder must be the top of the work tree itself: for a repository at /w/app, the folder
  // /w/app/src does not count. Both sides are standardized first, so that a symbolic link or a
  // trailing slash does not make equal folders differ.
  snap.repo = !topLevel.isEmpty() && !topResult.error &&
              GitService::standardizedPath(topLevel) == GitService::standardizedPath(dir);
  if (!snap.repo) return snap;

  auto branch = GitProcess::startBlocking({QStringLiteral("branch"), QStringLiteral("--show-current")}, dir);
  // Without optional locks a background status never takes the index lock
  // that the agent's own git commands may need at the same moment.
  auto status = GitProcess::startBlocking({QStringLiteral("--no-optional-locks"), QStringLiteral("status"),
                                           QStringLiteral("--porcelain=v1"), QStringLiteral("-z")},
                                          dir);
  // NUL separates the fields because a subject or an author may contain any printable character; a
  // newline separates the commits. parseLog() relies on this order: hash, subject, author,
  // relative date.
  auto log = GitProcess::startBlocking(
      {QStringLiteral("log"), QStringLiteral("--format=%h%x00%s%x00%an%x00%cr"), QStringLiteral("-15")}, dir);
  auto branches = GitProcess::startBlocking(
      {QStringLiteral("branch"), QStringLiteral("-a"), QStringLiteral("--format=%(refname:short)|%(HEAD)")}, dir);
  // With --left-right the first number counts commits found only in HEAD (ahead), the second those
  // found only in the upstream (behind). Without an upstream the command fails, its output is
  // empty, and both counts become zero.
  auto counts = GitProcess::startBlocking({QStringLiteral("rev-list"), QStringLiteral("--left-right"),
                                           QStringLiteral("--count"), QStringLiteral("HEAD...@{upstream}")},
                                          dir);
  auto remote =
      GitProcess::startBlocking({QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}, dir);

  snap.branch = GitProcess::finish(branch).output.trimmed();
  snap.files = GitService::parseStatus(GitProcess::finish(status).output);
  const GitResult logResult = GitProcess::finish(log);
  // A repository without commits has no log and no HEAD to resolve, so the extra command is
  // skipped and the list stays empty.
  if (!logResult.output.isEmpty()) {
    // --short abbreviates HEAD as %h does in the log, so parseLog() can find the head commit by
    // comparing strings.
    auto head = GitProcess::startBlocking({QStringLiteral("rev-parse"), QStringLiteral("--short"), QStringLiteral("HEAD")},
                                          dir);
    snap.commits = GitService::parseLog(logResult.output, GitProcess::finish(head).output.trimmed());
  }
  snap.branches = GitService::parseBranches(GitProcess::finish(branches).output);
  snap.counts = GitService::parseAheadBehind(GitProcess::finish(counts).output);
  const GitResult remoteResult = GitProcess::finish(remote);
  const QString url = remoteResult.output.trimmed();
  // Without a remote called origin the command fails; the URL then stays unset and the host stays
  // none.
  if (!url.isEmpty() && !remoteResult.error) {
    snap.remoteUrl = url;
    snap.host = GitService::remoteHostOf(url, githubHost);
  }
  return snap;
}

}  // namespace

// ---- records -------------------------------------------------------------

QString GitChangedFile::displayPath() const {
  return origPath.isEmpty() ? path : origPath + QStringLiteral(" -> ") + path;
}

QString GitChangedFile::directory() const {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // Covers both a path without a slash (-1) and one whose only slash comes first (0).
  // "src/git/a.cpp" gives "src/git/", "a.cpp" gives an empty string.
  if (slash <= 0) return {};
  return path.left(slash) + QLatin1Char('/');
}

// ---- the service ---------------------------------------------------------

GitService::GitService(const QString& workingDirectory, QObject* parent)
    : GitService(workingDirectory, Options{}, parent) {}

GitService::GitService(const QString& workingDirectory, Options options, QObject* parent)
    : QObject(parent), workingDirectory_(runIn(workingDirectory)), options_(std::move(options)) {
  // Only what the caller left empty is filled in, so a given option wins over the app's defaults.
  if (!options_.proxyCredentials) options_.proxyCredentials = ProxyCredentialsSource::shared();
  if (options_.defaultProxyBase.isEmpty()) options_.defaultProxyBase = AppInfo::main().text(defaultProxyBaseKey);
  if (options_.githubHost.isEmpty()) options_.githubHost = GitHubConfig::main().webHostName();
}

GitService::~GitService() = default;

QNetworkAccessManager& GitService::network() {
  // Created at first use; as a child of the service it is destroyed along with it.
  if (!network_) network_ = new QNetworkAccessManager(this);
  return *network_;
}

void GitService::setLoading(bool loading) {
  if (isLoading_ == loading) return;
  isLoading_ = loading;
  Q_EMIT isLoadingChanged();
}

void GitService::setRepo(bool repo) {
  if (isRepo_ == repo) return;
  isRepo_ = repo;
  Q_EMIT isRepoChanged();
}

void GitService::clearSnapshot() {
  // Resets everything a refresh publishes except isRepo_, which setRepo() handles with a signal of
  // its own. The signal here is sent even if the fields were already empty.
  currentBranch_.clear();
  changedFiles_.clear();
  recentCommits_.clear();
  branches_.clear();
  aheadBehind_ = {};
  remoteUrl_.reset();
  remoteHost_ = GitRemoteHost::none;
  Q_EMIT snapshotChanged();
}

void GitService::refresh() {
  // Raising the number makes any refresh still under way outdated; its reads run on to their end,
  // but their result is dropped.
  const quint64 generation = ++refreshGeneration_;
  refreshing_ = true;
  // Dropping the task does not stop the coroutine: it goes on by itself and reports through the
  // signals.
  [[maybe_unused]] auto task = runRefresh(generation);
}

QCoro::Task<void> GitService::runRefresh(quint64 generation) {
  QPointer<GitService> self(this);
  // The folder and the host are copied on the service's thread, before the first await, because
  // the worker must not read members that may change or vanish meanwhile.
  const QString dir = workingDirectory_;
  const QString githubHost = options_.githubHost;
  // A refresh that a newer one superseded publishes nothing more.
  auto current = [&] { return self && self->refreshGeneration_ == generation; };
  // Only the newest refresh may clear the flag. If number 2 starts while 1 is reading, 1 ends
  // silently with refreshing_ still true, and 2 clears it and emits refreshFinished.
  auto finish = [&] {
    if (!current()) return;
    refreshing_ = false;
    Q_EMIT refreshFinished();
  };
  try {
    auto read = [dir, githubHost] { return readSnapshot(dir, githubHost); };
    auto reading = runInBackground(std::move(read));
    Snapshot snap = co_await std::move(reading);
    // The first point where the service is touched after the wait: it may be gone, or a newer
    // refresh may own the members by now.
    if (!current()) co_return;
    setRepo(snap.repo);
    if (!snap.repo) {
      clearSnapshot();
      finish();
      co_return;
    }
    currentBranch_ = std::move(snap.branch);
    changedFiles_ = std::move(snap.files);
    recentCommits_ = std::move(snap.commits);
    branches_ = std::move(snap.branches);
    aheadBehind_ = snap.counts;
    remoteUrl_ = std::move(snap.remoteUrl);
    remoteHost_ = snap.host;
    Q_EMIT snapshotChanged();
    finish();
  } catch (const std::exception& e) {
    // When the read throws, the last published snapshot stays in place; waiting listeners still
    // get refreshFinished.
    logLine(u"❌ [GitService] Refresh failed: %1", QString::fromUtf8(e.what()));
    finish();
  }
}

// ---- parsers -------------------------------------------------------------

QList<GitChangedFile> GitService::parseStatus(const QString& nulSeparated) {
  QList<GitChangedFile> files;
  // With -z each entry is "XY path" ended by NUL, and a rename adds its old path as a second
  // record. "R  new.c", NUL, "old.c", NUL splits into "R  new.c", "old.c" and an empty string,
  // giving one file with path new.c and origPath old.c.
  const QStringList records = nulSeparated.split(QChar(0));
  for (qsizetype i = 0; i < records.size(); ++i) {
    const QString& record = records[i];
    // The shortest real entry is two letters, a space and a one-character name. This also drops
    // the empty piece after the last NUL.
    if (record.size() < 4) continue;
    const QChar x = record[0], y = record[1];
    GitChangedFile file;
    file.id = QUuid::createUuid();
    file.path = record.mid(3);
    // A rename or copy carries its old path in the next record.
    const bool moved = x == QLatin1Char('R') || x == QLatin1Char('C') || y == QLatin1Char('R') || y == QLatin1Char('C');
    // Advancing i here consumes the old path, which would otherwise be read as an entry of its own
    // on the next turn.
    if (moved && i + 1 < records.size()) file.origPath = records[++i];
    file.isStaged = x != QLatin1Char(' ') && x != QLatin1Char('?');
    // Conflicts are tested first because their letters would otherwise be read one at a time. For
    // the rest the index letter decides when the file is staged: "MD" is a staged modification, "
    // D" an unstaged deletion.
    file.status = isUnmerged(x, y) ? GitFileStatus::conflicted : statusForLetter(file.isStaged ? x : y);
    files.append(std::move(file));
  }
  return files;
}

QList<GitCommit> GitService::parseLog(const QString& log, const QString& headHash) {
  QList<GitCommit> commits;
  for (const QString& line : log.split(QLatin1Char('\n'))) {
    const QStringList parts = line.split(QChar(0));
    // Skips the empty line after the last commit. filesChanged and diffStat are not filled from
    // the log and stay empty.
    if (parts.size() < 4) continue;
    GitCommit c;
    c.hash = c.id = parts[0];
    c.message = parts[1];
    c.author = parts[2];
    c.date = parts[3];
    c.isHead = c.hash == headHash;
    commits.append(std::move(c));
  }
  return commits;
}

QList<GitBranch> GitService::parseBranches(const QString& output) {
  QList<GitBranch> branches;
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    // Lines look like "main|*" for the current branch and "dev| " for another one, as asked for by
    // the format in readSnapshot().
    const QStringList parts = line.split(QLatin1Char('|'));
    if (parts.isEmpty() || parts[0].isEmpty()) continue;
    GitBranch b;
    b.name = parts[0];
    b.isCurrent = parts.size() > 1 && parts[1].trimmed() == QLatin1String("*");
    b.isRemote = b.name.startsWith(QLatin1String("origin/"));
    branches.append(std::move(b));
  }
  return branches;
}

GitAheadBehind GitService::parseAheadBehind(const QString& output) {
  // "2", a tab and "1" mean two commits ahead and one behind. Trimming first removes the newline,
  // which would otherwise end up in the second number.
  const QStringList parts = output.trimmed().split(QLatin1Char('\t'));
  if (parts.size() != 2) return {};
  bool okAhead = false, okBehind = false;
  const int ahead = parts[0].toInt(&okAhead);
  const int behind = parts[1].toInt(&okBehind);
  // One unreadable number discards both, so that a half-parsed pair is never shown.
  if (!okAhead || !okBehind) return {};
  return {ahead, behind};
}

GitRemoteHost GitService::remoteHostOf(const QString& url, const QString& githubHost) {
  const QString lower = url.toLower();
  // The emptiness test is needed because each string contains the empty string: with no configured
  // host, all remotes would count as GitHub. The match is a plain substring search, done before
  // the other hosts, so the configured name takes precedence.
  if (!githubHost.isEmpty() && lower.contains(githubHost.toLower())) return GitRemoteHost::github;
  if (lower.contains(QLatin1String("gitlab"))) return GitRemoteHost::gitlab;
  if (lower.contains(QLatin1String("bitbucket"))) return GitRemoteHost::bitbucket;
  return GitRemoteHost::none;
}

QString GitService::cleanRemoteUrl(const QString& url) {
  QString text = url.trimmed();
  if (text.startsWith(QLatin1String("git@"))) {
    text.replace(QLatin1String("git@"), QLatin1String("https://"));
    const qsizetype colon = text.indexOf(QLatin1Char(':'), 8);
    if (colon >= 0) text[colon] = QLatin1Char('/');
  }
  if (text.endsWith(QLatin1String(".git"))) text.chop(4);
  return text;
}

QString GitService::standardizedPath(const QString& path) {
  QString p = path;
  // No shell is involved, so the tilde is expanded here: mid(1) keeps the slash, and "~/code"
  // becomes the home folder plus "/code". A form such as "~name" is left as it is.
  if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/"))) p = QDir::homePath() + p.mid(1);
  p = QDir::cleanPath(p);
  // Resolves symbolic links, but gives an empty string for a path that does not exist; the cleaned
  // path is the answer then.
  const QString canonical = QFileInfo(p).canonicalFilePath();
  return canonical.isEmpty() ? p : canonical;
}

// ---- web links -----------------------------------------------------------

namespace {
std::optional<QUrl> parsedUrl(const QString& text) {
  // Strict mode rejects a malformed address instead of repairing it. The scheme test turns away
  // remotes that are plain local paths, for which there is no page to open.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}
}  // namespace

// Each host has its own path for a commit page, so an unrecognized host gives no link, even though
// repoWebUrl() may still give one for the same remote.
std::optional<QUrl> GitService::commitWebUrl(const QString& hash) const {
  if (!remoteUrl_) return std::nullopt;
  const QString base = cleanRemoteUrl(*remoteUrl_);
  switch (remoteHost_) {
    case GitRemoteHost::github:
      return parsedUrl(base + QStringLiteral("/commit/") + hash);
    case GitRemoteHost::gitlab:
      return parsedUrl(base + QStringLiteral("/-/commit/") + hash);
    case GitRemoteHost::bitbucket:
      return parsedUrl(base + QStringLiteral("/commits/") + hash);
    case GitRemoteHost::none:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QUrl> GitService::repoWebUrl() const {
  if (!remoteUrl_) return std::nullopt;
  return parsedUrl(cleanRemoteUrl(*remoteUrl_));
}

// ---- operations ----------------------------------------------------------

QCoro::Task<std::optional<QString>> GitService::runFlagged(QStringList arguments) {
  QPointer<GitService> self(this);
  // Shared by the commands that show a loading state. It is raised before git starts and lowered
  // when git ends; the refresh that follows is tracked by refreshing_ instead.
  setLoading(true);
  const GitResult r = co_await GitProcess::run(arguments, workingDirectory_);
  if (self) {
    setLoading(false);
    // Done after a failure as well: a merge that stopped on conflicts or a pull that failed
    // halfway can still have changed the repository.
    refresh();
  }
  co_return r.error;
}

// Not a coroutine itself: it hands on runFlagged()'s task, which holds its arguments by value, so
// the temporary list may end with this call.
QCoro::Task<std::optional<QString>> GitService::pull() { return runFlagged({QStringLiteral("pull")}); }

QCoro::Task<std::optional<QString>> GitService::push() { return runFlagged({QStringLiteral("push")}); }

QCoro::Task<std::optional<QString>> GitService::checkout(QString branch) {
  // A name from the repository could otherwise be an option ("-f" throws
  // away uncommitted work). git 2.39's checkout does not take
  // --end-of-options, so such a name is refused before git runs.
  if (branch.startsWith(QLatin1Char('-'))) co_return invalidBranchName;
  // The trailing "--" keeps the name a branch even when a file of that name exists.
  const QStringList args{QStringLiteral("checkout"), branch, QStringLiteral("--")};
  co_return co_await runFlagged(args);
}

QCoro::Task<std::optional<QString>> GitService::merge(QString branch) {
  // Here "--" ends the options, so a name that begins with a dash reaches git as a name and needs
  // no check like the one in checkout().
  return runFlagged({QStringLiteral("merge"), QStringLiteral("--"), branch});
}

QCoro::Task<void> GitService::stageFile(QString path, QString origPath) {
  QPointer<GitService> self(this);
  // File names are literal: a file called "*.c" must not stage every C file.
  QStringList args{QStringLiteral("--literal-pathspecs"), QStringLiteral("add"), QStringLiteral("--"), path};
  if (!origPath.isEmpty()) args.append(origPath);
  // git's result is not passed on; a failure shows only in that the refreshed list still has the
  // file unstaged.
  co_await GitProcess::run(args, workingDirectory_);
  if (self) refresh();
}

QCoro::Task<void> GitService::unstageFile(QString path, QString origPath) {
  QPointer<GitService> self(this);
  // restore --staged resets the index entry to what HEAD holds and leaves the file in the work
  // tree untouched, so no edits are lost.
  QStringList args{QStringLiteral("--literal-pathspecs"), QStringLiteral("restore"), QStringLiteral("--staged"),
                   QStringLiteral("--"), path};
  // Unstaging a rename unstages both of its sides.
  if (!origPath.isEmpty()) args.append(origPath);
  co_await GitProcess::run(args, workingDirectory_);
  if (self) refresh();
}

QCoro::Task<void> GitService::stageAll() {
  QPointer<GitService> self(this);
  // -A takes in untracked files and deletions too, unlike the -u used by commit().
  const QStringList args{QStringLiteral("add"), QStringLiteral("-A")};
  co_await GitProcess::run(args, workingDirectory_);
  if (self) refresh();
}

QCoro::Task<std::optional<QString>> GitService::commit(QString message) {
  QPointer<GitService> self(this);
  const QString dir = workingDirectory_;
  // Judged from the last published snapshot, not from the index at this moment. It is read before
  // the first await, while the service certainly exists.
  const bool anyStaged =
      std::any_of(changedFiles_.cbegin(), changedFiles_.cend(), [](const GitChangedFile& f) { return f.isStaged; });
  // With nothing staged, all changes to tracked files are committed. -u leaves untracked files
  // out, so a new file enters a commit only after it was staged on purpose.
  const QStringList stageArgs{QStringLiteral("add"), QStringLiteral("-u")};
  if (!anyStaged) co_await GitProcess::run(stageArgs, dir);
  // No shell is involved and -m takes the next argument whole, so quotes, line breaks or a leading
  // dash in the message need no escaping.
  const QStringList commitArgs{QStringLiteral("commit"), QStringLiteral("-m"), message};
  const GitResult r = co_await GitProcess::run(commitArgs, dir);
  if (self) refresh();
  co_return r.error;
}

QCoro::Task<std::optional<QString>> GitService::initRepo() {
  QPointer<GitService> self(this);
  // In a subfolder of another repository this creates a nested one, whose top is this folder;
  // readSnapshot() then accepts it as a repository.
  const QStringList args{QStringLiteral("init")};
  const GitResult r = co_await GitProcess::run(args, workingDirectory_);
  if (self) refresh();
  co_return r.error;
}

QCoro::Task<std::optional<QString>> GitService::createBranch(QString name) {
  QPointer<GitService> self(this);
  const QString trimmed = name.trimmed();
  // Trimming comes first, so a name of blanks counts as empty and " -f" is refused like "-f". git
  // checks the remaining naming rules, and its message is returned.
  if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('-'))) co_return invalidBranchName;
  const QStringList args{QStringLiteral("checkout"), QStringLiteral("-b"), trimmed};
  const GitResult r = co_await GitProcess::run(args, workingDirectory_);
  if (self) refresh();
  co_return r.error;
}

QCoro::Task<std::optional<QString>> GitService::deleteBranch(QString name) {
  QPointer<GitService> self(this);
  // The lowercase -d makes git refuse a branch that is not fully merged, and its explanation comes
  // back as the error. -D would discard those commits' only name.
  const QStringList args{QStringLiteral("branch"), QStringLiteral("-d"), QStringLiteral("--"), name};
  const GitResult r = co_await GitProcess::run(args, workingDirectory_);
  if (self) refresh();
  co_return r.error;
}

QCoro::Task<GitCommitDiff> GitService::fetchCommitDiff(QString hash) {
  // The folder is copied because a second command follows an await; with that, the service itself
  // is not needed again.
  const QString dir = workingDirectory_;
  // The hash comes from the repository's log: behind the end of options, so
  // that it can only ever name a commit (never "--output=…").
  const QStringList namesArgs{QStringLiteral("diff-tree"),   QStringLiteral("--no-commit-id"),
                              QStringLiteral("--name-status"), QStringLiteral("-r"),
                              QStringLiteral("--end-of-options"), hash};
  const GitResult names = co_await GitProcess::run(namesArgs, dir);
  const QStringList statArgs{QStringLiteral("show"), QStringLiteral("--stat"), QStringLiteral("--format="),
                             QStringLiteral("--end-of-options"), hash};
  const GitResult stat = co_await GitProcess::run(statArgs, dir);
  GitCommitDiff result;
  // Each entry keeps git's status letter, a tab and the path, for example "M", tab, "src/a.cpp". A
  // failed command gives an empty list, not an error.
  result.files = names.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Holds the table of changed lines per file from --stat, not the patch itself.
  result.diff = stat.output;
  co_return result;
}

// ---- commit message ------------------------------------------------------

QString GitService::commitSummary(const QString& stat, const QString& diff, const QString& untracked) {
  // Each section appears only if it has content, so an empty result means there is nothing to
  // describe; generateCommitMessage() relies on that to stop early.
  QString summary;
  if (!stat.trimmed().isEmpty()) summary += QStringLiteral("git diff --stat:\n") + stat + QStringLiteral("\n\n");
  // The patch is cut after 3000 UTF-16 units to bound the request. The stat section is kept whole,
  // so files beyond the cut are still mentioned.
  if (!diff.trimmed().isEmpty()) summary += QStringLiteral("git diff:\n") + diff.left(3000) + QStringLiteral("\n");
  const QStringList names = untracked.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (!names.isEmpty())
    summary += QStringLiteral("\nNew untracked files:\n") + names.join(QLatin1Char('\n')) + QStringLiteral("\n");
  return summary;
}

std::optional<QString> GitService::commitMessageFromReply(const QByteArray& body, bool* wasJson) {
  // wasJson, which may be null, lets the caller tell a body that is not JSON from valid JSON of
  // another shape; both return none. The text is expected at choices[0].message.content, and each
  // step checks the type before going deeper.
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (wasJson) *wasJson = error.error == QJsonParseError::NoError;
  if (!doc.isObject()) return std::nullopt;
  const QJsonValue choices = doc.object().value(QStringLiteral("choices"));
  if (!choices.isArray() || choices.toArray().isEmpty() || !choices.toArray().first().isObject()) return std::nullopt;
  const QJsonValue message = choices.toArray().first().toObject().value(QStringLiteral("message"));
  if (!message.isObject()) return std::nullopt;
  const QJsonValue content = message.toObject().value(QStringLiteral("content"));
  if (!content.isString()) return std::nullopt;
  QString text = content.toString().trimmed();
  // Quotes and backticks are removed everywhere, not only around the text: Fix `run` in "git"
  // becomes Fix run in git. A reply of nothing else gives an empty string, not none.
  text.remove(QLatin1Char('"'));
  text.remove(QLatin1Char('`'));
  return text;
}

QCoro::Task<std::optional<QString>> GitService::generateCommitMessage() {
  QPointer<GitService> self(this);
  // What the later steps need is copied up front, so the git commands and the loading of
  // credentials can go on without reading members.
  const QString dir = workingDirectory_;
  const auto credentialsSource = options_.proxyCredentials;
  const QString defaultBase = options_.defaultProxyBase;
  auto logFailure = [](const QString& what) { logLine(u"[GitService] AI commit message error: %1", logSnippet(what)); };
  try {
    const QStringList statArgs{QStringLiteral("diff"), QStringLiteral("--stat")};
    const GitResult stat = co_await GitProcess::run(statArgs, dir);
    // Two lines of context instead of git's usual three leave more room for real changes within
    // the limit of commitSummary(). Color codes would only use up that room.
    const QStringList diffArgs{QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("-U2")};
    const GitResult diff = co_await GitProcess::run(diffArgs, dir);
    // Lists names only, so the contents of new files are not sent; --exclude-standard leaves
    // ignored files out.
    const QStringList untrackedArgs{QStringLiteral("ls-files"), QStringLiteral("--others"),
                                    QStringLiteral("--exclude-standard")};
    const GitResult untracked = co_await GitProcess::run(untrackedArgs, dir);
    const QString summary = commitSummary(stat.output, diff.output, untracked.output);
    if (summary.isEmpty()) co_return std::nullopt;

    auto loading = credentialsSource->load();
    const StoredProxyCredentials credentials = co_await std::move(loading);
    // Checked here because network() below belongs to the service. After the request no member is
    // used, so no second check follows.
    if (!self) co_return std::nullopt;
    if (!credentials.token || credentials.token->isEmpty()) co_return std::nullopt;
    // The default applies only when no base is stored. A stored but empty one gives
    // "/chat/completions", which has no scheme and ends at the next test.
    const QString base = credentials.baseUrl.value_or(defaultBase);
    const QUrl url(base + QStringLiteral("/chat/completions"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) co_return std::nullopt;
    // The proxy token travels only over https (or to this computer).
    if (!mayCarryProxyToken(url)) co_return std::nullopt;

    QJsonObject body;
    body.insert(QStringLiteral("model"), QStringLiteral("deepseek-chat"));
    body.insert(QStringLiteral("max_tokens"), 80);
    body.insert(QStringLiteral("temperature"), 0.2);
    body.insert(QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                                                                   {QStringLiteral("content"), commitMessagePrompt}},
                                                       QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                                   {QStringLiteral("content"), summary}}});
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + credentials.token->toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    TransferLimits limits;
    limits.idle = std::chrono::milliseconds(15000);
    limits.whole = std::chrono::milliseconds(15000);
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse reply = co_await sendHttp(network(), request, "POST", payload, limits);
    bool wasJson = false;
    auto message = commitMessageFromReply(reply.body, &wasJson);
    // Valid JSON without the expected text also returns none, but leaves no line in the log.
    if (!wasJson) logFailure(QStringLiteral("the reply is not JSON"));
    co_return message;
  } catch (const TransportError& e) {
    logFailure(e.description());
  } catch (const APIError& e) {
    logFailure(e.message());
  } catch (const std::exception& e) {
    logFailure(QString::fromUtf8(e.what()));
  }
  // Reached only from the handlers above: errors are logged, and the caller just gets no
  // suggestion.
  co_return std::nullopt;
}

}  // namespace zorva
