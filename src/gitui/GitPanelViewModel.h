#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "git/GitService.h"
#include "gitui/GitPanelRows.h"
#include "gitui/GitPanelRowsModel.h"

namespace zorva {

class GitHubAuthService;

// The git panel of the agent's working folder: one GitService for the
// panel's life, made when the panel first comes on screen with a folder
// known (before that it shows nothing of any folder), the panel's own
// state (the typed commit message, open sections, the new-branch field, the
// one error shown) and its actions. The panel's inputs are the agent's
// folder and its count of finished tool calls: a new count refreshes, a new
// folder (present and different) moves the service there and refreshes.
class GitPanelViewModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("git/GitHubAuthService.h")
  Q_PROPERTY(QString workingDirectory READ workingDirectory WRITE setWorkingDirectory NOTIFY inputsChanged)
  Q_PROPERTY(int toolCallCount READ toolCallCount WRITE setToolCallCount NOTIFY inputsChanged)
  Q_PROPERTY(zorva::GitHubAuthService* github READ github WRITE setGitHub NOTIFY githubChanged)
  Q_PROPERTY(zorva::GitPanelRowsModel* rows READ rows CONSTANT)
  // The account's picture, only when it is a web address.
  Q_PROPERTY(QUrl avatarSource READ avatarSource NOTIFY githubChanged)

  Q_PROPERTY(bool isRepo READ isRepo NOTIFY repoStateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY repoStateChanged)
  Q_PROPERTY(QString branchText READ branchText NOTIFY repoStateChanged)
  Q_PROPERTY(int ahead READ ahead NOTIFY repoStateChanged)
  Q_PROPERTY(int behind READ behind NOTIFY repoStateChanged)
  Q_PROPERTY(QString hostName READ hostName NOTIFY repoStateChanged)
  Q_PROPERTY(QString hostTip READ hostTip NOTIFY repoStateChanged)
  Q_PROPERTY(QString folderName READ folderName NOTIFY repoStateChanged)
  // Whether a folder that is no repository may be made one here, and the
  // line that says what the folder is.
  Q_PROPERTY(bool canInitRepo READ canInitRepo NOTIFY repoStateChanged)
  Q_PROPERTY(QString notRepoText READ notRepoText NOTIFY repoStateChanged)

  Q_PROPERTY(QString commitMessage READ commitMessage WRITE setCommitMessage NOTIFY commitMessageChanged)
  Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY commitMessageChanged)
  Q_PROPERTY(bool isGeneratingMessage READ isGeneratingMessage NOTIFY generatingChanged)
  Q_PROPERTY(QString newBranchName READ newBranchName WRITE setNewBranchName NOTIFY newBranchChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)
  Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
  Q_PROPERTY(bool showingGitHubAuth READ showingGitHubAuth WRITE setShowingGitHubAuth NOTIFY showingGitHubAuthChanged)

 public:
  struct Dependencies {
    // Makes the panel's service for a folder; a plain GitService when empty.
    std::function<std::unique_ptr<GitService>(const QString& folder)> makeService;
    // Hands a web page to the browser; the desktop's link opener when empty.
    std::function<void(const QUrl&)> openLink;
  };

  explicit GitPanelViewModel(QObject* parent = nullptr);
  GitPanelViewModel(Dependencies deps, QObject* parent = nullptr);
  ~GitPanelViewModel() override;

  // ---- inputs ----
  QString workingDirectory() const { return workingDirectory_; }
  void setWorkingDirectory(const QString& folder);
  int toolCallCount() const { return toolCallCount_; }
  void setToolCallCount(int count);
  // The process's GitHub account unless another was given.
  GitHubAuthService* github() const;
  void setGitHub(GitHubAuthService* github);
  QUrl avatarSource() const;

  // The panel came on screen: the first time it makes its service; every
  // time it refreshes it. Input changes refresh only while it is shown.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  bool isShown() const { return shown_; }
  GitService* service() const { return service_.get(); }
  GitPanelRowsModel* rows() { return &rows_; }

  // ---- the header ----
  bool isRepo() const { return service_ ? service_->isRepo() : true; }
  bool isLoading() const { return service_ && service_->isLoading(); }
  // The branch, or "—" when HEAD is detached or there is no repository.
  QString branchText() const;
  int ahead() const { return service_ ? service_->ahead() : 0; }
  int behind() const { return service_ ? service_->behind() : 0; }
  QString hostName() const;
  QString hostTip() const;
  QString folderName() const;
  bool canInitRepo() const;
  QString notRepoText() const;

  // ---- the commit box ----
  QString commitMessage() const { return commitMessage_; }
  void setCommitMessage(const QString& text);
  bool hasMessage() const { return !commitMessage_.trimmed().isEmpty(); }
  bool isGeneratingMessage() const { return isGeneratingMessage_; }

  // ---- branches ----
  QString newBranchName() const { return newBranchName_; }
  void setNewBranchName(const QString& name);
  bool showNewBranchInput() const { return sections_.showNewBranchInput; }

  // ---- the one error shown ----
  QString errorText() const { return errorText_; }
  bool hasError() const { return !errorText_.isNull(); }
  Q_INVOKABLE void dismissError();

  bool showingGitHubAuth() const { return showingGitHubAuth_; }
  void setShowingGitHubAuth(bool on);

  const gitrows::Sections& sections() const { return sections_; }

  // ---- actions (each returns when its git work has ended; the views fire and forget) ----
  Q_INVOKABLE void refresh();
  QCoro::Task<void> pull();
  QCoro::Task<void> push();
  Q_INVOKABLE void openRepoInBrowser();
  QCoro::Task<void> generateMessage();
  QCoro::Task<void> commit();
  QCoro::Task<void> stageAll();
  // The file row's stage control, by the row's key: stages or unstages the
  // file as the row shows it.
  QCoro::Task<void> toggleStage(QString key);
  Q_INVOKABLE void toggleChanges();
  Q_INVOKABLE void toggleBranches();
  Q_INVOKABLE void toggleGraph();
  Q_INVOKABLE void toggleNewBranchInput();
  QCoro::Task<void> confirmNewBranch();
  Q_INVOKABLE void cancelNewBranch();
  // A branch row's switch: a local branch by name (nothing for the current
  // one); a remote-tracking branch as its local name.
  QCoro::Task<void> checkoutBranch(QString name, bool remote);
  QCoro::Task<void> mergeBranch(QString name);
  QCoro::Task<void> deleteBranch(QString name);
  // Opens or closes a commit's changed files; the first opening loads them.
  QCoro::Task<void> toggleCommit(QString hash);
  Q_INVOKABLE void openCommit(const QString& hash);
  QCoro::Task<void> initRepo();
  Q_INVOKABLE void connectGitHub() { setShowingGitHubAuth(true); }
  Q_INVOKABLE void disconnectGitHub();

  // Fire-and-forget forms for the views.
  Q_INVOKABLE void startPull();
  Q_INVOKABLE void startPush();
  Q_INVOKABLE void startGenerateMessage();
  Q_INVOKABLE void startCommit();
  Q_INVOKABLE void startStageAll();
  Q_INVOKABLE void startToggleStage(const QString& key);
  Q_INVOKABLE void startConfirmNewBranch();
  Q_INVOKABLE void startCheckout(const QString& name, bool remote);
  Q_INVOKABLE void startMerge(const QString& name);
  Q_INVOKABLE void startDelete(const QString& name);
  Q_INVOKABLE void startToggleCommit(const QString& hash);
  Q_INVOKABLE void startInitRepo();

 Q_SIGNALS:
  void inputsChanged();
  void githubChanged();
  void repoStateChanged();
  void commitMessageChanged();
  void generatingChanged();
  void newBranchChanged();
  void errorChanged();
  void showingGitHubAuthChanged();

 private:
  // False while no folder is known: there is nothing to work in yet.
  bool ensureService();
  void showError(const std::optional<QString>& error);
  void rebuildAll();
  // `force`: the section's own state changed, so the same files show otherwise.
  void rebuildChanges(bool force = false);
  void rebuildBranches();
  void rebuildGraph();
  bool commitsHaveWebPages() const;

  Dependencies deps_;
  std::unique_ptr<GitService> service_;
  QPointer<GitHubAuthService> github_;
  GitPanelRowsModel rows_;
  QString workingDirectory_;
  int toolCallCount_ = 0;
  bool shown_ = false;

  QString commitMessage_;
  bool isGeneratingMessage_ = false;
  QString newBranchName_;
  QString errorText_;
  bool showingGitHubAuth_ = false;
  gitrows::Sections sections_;
  QHash<QString, gitrows::CommitState> commitStates_;
  // The changed files the rows show now: a refresh that finds the same ones
  // (what most of the agent's tool calls leave) builds no rows.
  QList<GitChangedFile> shownFiles_;
  bool changesShown_ = false;
};

}  // namespace zorva
