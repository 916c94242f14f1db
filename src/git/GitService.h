#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "git/GitRecords.h"

namespace zorva {

class ProxyCredentialsSource;

// The model behind one git panel: the repository state of one working folder,
// read with the system git program, and the operations on it. State and
// methods belong to the UI thread; git runs as child processes that the
// thread only waits for between events.
class GitService : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString currentBranch READ currentBranch NOTIFY snapshotChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(bool isRepo READ isRepo NOTIFY isRepoChanged)
  Q_PROPERTY(int ahead READ ahead NOTIFY snapshotChanged)
  Q_PROPERTY(int behind READ behind NOTIFY snapshotChanged)
 public:
  static inline const QString defaultProxyBaseKey = QStringLiteral("ZorvaAgentProxyURL");
  static inline const QString invalidBranchName = QStringLiteral("Недопустимое имя ветки");
  static inline const QString commitMessagePrompt = QStringLiteral(
      "You write concise git commit messages. Output ONLY the commit message, nothing else. Max 72 chars, English, "
      "conventional commit format: type(scope): description. Types: feat, fix, refactor, docs, style, chore. No "
      "quotes, no period.");

  struct Options {
    // The model proxy's credentials; the shared source when null.
    std::shared_ptr<ProxyCredentialsSource> proxyCredentials;
    // The proxy base used when none is stored; the app-info entry when empty.
    QString defaultProxyBase;
    // GitHub's web host name, by which a GitHub remote is known; app-info's when empty.
    QString githubHost;
  };

  // An empty folder means the user's home folder.
  explicit GitService(const QString& workingDirectory = {}, QObject* parent = nullptr);
  GitService(const QString& workingDirectory, Options options, QObject* parent = nullptr);
  ~GitService() override;

  QString currentBranch() const { return currentBranch_; }
  const QList<GitChangedFile>& changedFiles() const { return changedFiles_; }
  const QList<GitCommit>& recentCommits() const { return recentCommits_; }
  const QList<GitBranch>& branches() const { return branches_; }
  bool isLoading() const { return isLoading_; }
  bool isRepo() const { return isRepo_; }
  GitAheadBehind aheadBehind() const { return aheadBehind_; }
  int ahead() const { return aheadBehind_.ahead; }
  int behind() const { return aheadBehind_.behind; }
  const std::optional<QString>& remoteUrl() const { return remoteUrl_; }
  GitRemoteHost remoteHost() const { return remoteHost_; }
  QString workingDirectory() const { return workingDirectory_; }
  // Commands started after this run in `folder`.
  void setWorkingDirectory(const QString& folder) { workingDirectory_ = folder; }

  // Starts a new refresh and returns at once; a refresh started later wins.
  Q_INVOKABLE void refresh();
  // Whether a refresh is running (tests wait on `refreshFinished`).
  bool isRefreshing() const { return refreshing_; }

  std::optional<QUrl> commitWebUrl(const QString& hash) const;
  std::optional<QUrl> repoWebUrl() const;

  // ---- operations: each returns git's error text, none on success -------
  QCoro::Task<std::optional<QString>> pull();
  QCoro::Task<std::optional<QString>> push();
  // `origPath` is the old path of a rename, which moves along with the new one.
  QCoro::Task<void> stageFile(QString path, QString origPath = {});
  QCoro::Task<void> unstageFile(QString path, QString origPath = {});
  QCoro::Task<void> stageAll();
  QCoro::Task<std::optional<QString>> commit(QString message);
  QCoro::Task<std::optional<QString>> initRepo();
  // A name beginning with "-" is refused (invalidBranchName) without running git.
  QCoro::Task<std::optional<QString>> checkout(QString branch);
  QCoro::Task<std::optional<QString>> createBranch(QString name);
  QCoro::Task<std::optional<QString>> deleteBranch(QString name);
  QCoro::Task<std::optional<QString>> merge(QString branch);
  QCoro::Task<GitCommitDiff> fetchCommitDiff(QString hash);

  // A one-line commit message for the uncommitted changes, written by the
  // agent model proxy; none when there is nothing to describe, no
  // credentials, or on any failure.
  QCoro::Task<std::optional<QString>> generateCommitMessage();

  // ---- clone and SSH hosts (no working folder) ------------------------
  using ProgressCallback = std::function<void(const QString&)>;
  // Clones `url` into the folder `destination`, handing git's progress text
  // to `onProgress` as it arrives. None on success, otherwise the error text.
  static QCoro::Task<std::optional<QString>> cloneRepo(QString url, QString destination, ProgressCallback onProgress);
  // Whether `url` is an address the clone accepts: http(s), ssh, git, or the
  // short ssh form user@host:path.
  static bool isAcceptedCloneUrl(const QString& url);
  // The hosts of `homeFolder`/.ssh/config (the user's home folder when empty).
  static QList<SSHHost> readSSHHosts(const QString& homeFolder = {});
  static QList<SSHHost> parseSSHConfig(const QString& text);

  // ---- parsing, exposed for tests ------------------------------------
  static QList<GitChangedFile> parseStatus(const QString& nulSeparated);
  static QList<GitCommit> parseLog(const QString& log, const QString& headHash);
  static QList<GitBranch> parseBranches(const QString& output);
  static GitAheadBehind parseAheadBehind(const QString& output);
  static GitRemoteHost remoteHostOf(const QString& url, const QString& githubHost);
  static QString cleanRemoteUrl(const QString& url);
  // Two folder paths name the same folder when these are equal: "~" expanded,
  // "." and ".." resolved, symbolic links followed.
  static QString standardizedPath(const QString& path);
  // The summary of uncommitted changes sent to the proxy; empty: nothing to describe.
  static QString commitSummary(const QString& stat, const QString& diff, const QString& untracked);
  static std::optional<QString> commitMessageFromReply(const QByteArray& body, bool* wasJson = nullptr);

 Q_SIGNALS:
  void snapshotChanged();
  void isRepoChanged();
  void isLoadingChanged();
  void refreshFinished();

 private:
  QCoro::Task<void> runRefresh(quint64 generation);
  QCoro::Task<std::optional<QString>> runFlagged(QStringList arguments);
  void setLoading(bool loading);
  void setRepo(bool repo);
  void clearSnapshot();
  QNetworkAccessManager& network();

  QString currentBranch_;
  QList<GitChangedFile> changedFiles_;
  QList<GitCommit> recentCommits_;
  QList<GitBranch> branches_;
  bool isLoading_ = false;
  bool isRepo_ = true;
  GitAheadBehind aheadBehind_;
  std::optional<QString> remoteUrl_;
  GitRemoteHost remoteHost_ = GitRemoteHost::none;
  QString workingDirectory_;
  Options options_;
  quint64 refreshGeneration_ = 0;
  bool refreshing_ = false;
  QNetworkAccessManager* network_ = nullptr;
};

}  // namespace zorva
