/*
 * Drives a git panel: it owns the git service for the working folder, turns the service's data
 * into rows and runs the user's commands. ensureService makes the service once a folder is known,
 * and the service's snapshot signal rebuilds the row sections. Commands that wait for git are
 * coroutines; pull, commit and the like pass their error text to showError, and the start methods
 * run them for callers that cannot await. Changes of folder and tool count act on the service only
 * while the panel is shown, and appear catches up with a folder set in between.
 */
#include "gitui/GitPanelViewModel.h"

#include <QDir>
#include <QFileInfo>

#include "git/GitHubAuthService.h"
#include "platform/Background.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"

namespace zorva {

namespace {

// An action started from a view: nobody awaits it, so it keeps its own failures.
void detach(QCoro::Task<void> task) {
  // The task comes in as a parameter, not a capture: parameters live in the coroutine's own frame,
  // while the closure is gone once this statement ends, with the work perhaps still suspended.
  [](QCoro::Task<void> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception& e) {
      logLine(u"❌ [GitPanel] Action failed: %1", QString::fromUtf8(e.what()));
    }
  }(std::move(task));
}

}  // namespace

GitPanelViewModel::GitPanelViewModel(QObject* parent) : GitPanelViewModel(Dependencies{}, parent) {}

GitPanelViewModel::GitPanelViewModel(Dependencies deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
  if (!deps_.makeService)
    deps_.makeService = [](const QString& folder) { return std::make_unique<GitService>(folder); };
  if (!deps_.openLink) deps_.openLink = [](const QUrl& url) { LinkOpener::open(url); };
  // There is no service yet, so this lays out the headers and empty texts that stand until a first
  // snapshot.
  rebuildAll();
}

GitPanelViewModel::~GitPanelViewModel() = default;

// ---- inputs ----------------------------------------------------------------

void GitPanelViewModel::setWorkingDirectory(const QString& folder) {
  if (folder == workingDirectory_) return;
  workingDirectory_ = folder;
  Q_EMIT inputsChanged();
  if (!shown_) return;
  if (!service_) {
    // The first folder of a panel already on screen.
    if (ensureService()) {
      Q_EMIT repoStateChanged();
      service_->refresh();
    }
    return;
  }
  // No folder leaves the service where it is.
  if (folder.isEmpty() || folder == service_->workingDirectory()) return;
  service_->setWorkingDirectory(folder);
  Q_EMIT repoStateChanged();
  service_->refresh();
}

void GitPanelViewModel::setToolCallCount(int count) {
  if (count == toolCallCount_) return;
  toolCallCount_ = count;
  Q_EMIT inputsChanged();
  // The number itself is not used here; a change of it is only the cue to read the repository
  // again.
  if (shown_ && service_) service_->refresh();
}

GitHubAuthService* GitPanelViewModel::github() const {
  // The shared service on first read, announced by nothing: the reader gets it
  // now, and a change signal from inside a read is a binding loop in the views.
  if (!github_) {
    auto* self = const_cast<GitPanelViewModel*>(this);
    self->github_ = &GitHubAuthService::shared();
    connect(self->github_, &GitHubAuthService::stateChanged, self, &GitPanelViewModel::githubChanged);
  }
  return github_;
}

void GitPanelViewModel::setGitHub(GitHubAuthService* github) {
  if (!github || github == github_) return;
  // Without this the former service would go on triggering githubChanged for an account no longer
  // shown.
  if (github_) disconnect(github_, nullptr, this, nullptr);
  github_ = github;
  connect(github_, &GitHubAuthService::stateChanged, this, &GitPanelViewModel::githubChanged);
  Q_EMIT githubChanged();
}

QUrl GitPanelViewModel::avatarSource() const {
  const QUrl url(github()->avatarUrl(), QUrl::StrictMode);
  return gitrows::isWebLink(url) ? url : QUrl();
}

bool GitPanelViewModel::ensureService() {
  if (service_) return true;
  // Without a folder git would run in the home folder, which is not the
  // session's.
  if (workingDirectory_.isEmpty()) return false;
  service_ = deps_.makeService(workingDirectory_);
  // Connected once, since later calls return at the top. The rows are rebuilt before
  // repoStateChanged goes out, so whoever handles that signal finds rows of the same snapshot.
  connect(service_.get(), &GitService::snapshotChanged, this, [this] {
    rebuildAll();
    Q_EMIT repoStateChanged();
  });
  connect(service_.get(), &GitService::isRepoChanged, this, &GitPanelViewModel::repoStateChanged);
  connect(service_.get(), &GitService::isLoadingChanged, this, &GitPanelViewModel::repoStateChanged);
  return true;
}

void GitPanelViewModel::appear() {
  // Read before ensureService, which fills service_: a service made just now already has the
  // current folder and needs no switch.
  const bool first = !service_;
  shown_ = true;
  // The folder comes later: setWorkingDirectory takes it up then.
  if (!ensureService()) return;
  // A folder that changed while the panel was away is taken up now.
  if (!first && !workingDirectory_.isEmpty() && workingDirectory_ != service_->workingDirectory())
    service_->setWorkingDirectory(workingDirectory_);
  Q_EMIT repoStateChanged();
  service_->refresh();
}

void GitPanelViewModel::disappear() { shown_ = false; }

// ---- header ----------------------------------------------------------------

QString GitPanelViewModel::branchText() const {
  const QString branch = service_ ? service_->currentBranch() : QString();
  return branch.isEmpty() ? QStringLiteral("—") : branch;
}

QString GitPanelViewModel::hostName() const {
  return service_ ? gitrows::hostName(service_->remoteHost()) : QString();
}

QString GitPanelViewModel::hostTip() const {
  const QString name = hostName();
  return name.isEmpty() ? QString() : QStringLiteral("Открыть на ") + name;
}

QString GitPanelViewModel::folderName() const {
  // The service's folder comes first, as it can differ from workingDirectory_ when that was
  // emptied, or changed while hidden. cleanPath is needed for a trailing slash: "/work/app/" would
  // otherwise give an empty name.
  const QString folder = service_ ? service_->workingDirectory() : workingDirectory_;
  return folder.isEmpty() ? QString() : gitrows::fileName(QDir::cleanPath(folder));
}

bool GitPanelViewModel::canInitRepo() const {
  // Compares names without following links; initRepo repeats the test on the resolved paths before
  // it acts.
  return service_ && gitrows::mayInitRepoIn(service_->workingDirectory(), QDir::homePath());
}

QString GitPanelViewModel::notRepoText() const {
  return canInitRepo() ? QStringLiteral("не является Git-репозиторием")
                       : QStringLiteral("Git работает в папке проекта: выберите её для сессии");
}

// ---- state -------------------------------------------------------------------

void GitPanelViewModel::setCommitMessage(const QString& text) {
  if (text == commitMessage_) return;
  commitMessage_ = text;
  Q_EMIT commitMessageChanged();
}

void GitPanelViewModel::setNewBranchName(const QString& name) {
  if (name == newBranchName_) return;
  newBranchName_ = name;
  Q_EMIT newBranchChanged();
}

void GitPanelViewModel::showError(const std::optional<QString>& error) {
  // No error means the command succeeded; a text from an earlier failure stays up until
  // dismissError.
  if (!error) return;
  // A later error replaces one not yet dismissed; an empty text still shows.
  errorText_ = error->isNull() ? QString(QLatin1String("")) : *error;
  Q_EMIT errorChanged();
}

void GitPanelViewModel::dismissError() {
  // Null means no error is up, while an empty text counts as one, so isNull is tested and not
  // isEmpty.
  if (errorText_.isNull()) return;
  errorText_ = QString();
  Q_EMIT errorChanged();
}

void GitPanelViewModel::setShowingGitHubAuth(bool on) {
  if (on == showingGitHubAuth_) return;
  showingGitHubAuth_ = on;
  Q_EMIT showingGitHubAuthChanged();
}

// ---- rows ----------------------------------------------------------------------

bool GitPanelViewModel::commitsHaveWebPages() const {
  if (!service_ || service_->remoteHost() == GitRemoteHost::none) return false;
  // Only whether a web link comes out is of interest; the hash given here is never opened.
  const auto url = service_->commitWebUrl(QStringLiteral("0000000"));
  return url && gitrows::isWebLink(*url);
}

namespace {
// The same entries as far as a row shows them (identities are fresh on every read).
bool sameFiles(const QList<GitChangedFile>& a, const QList<GitChangedFile>& b) {
  // Compared position by position, so the same files in another order count as a change.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].path != b[i].path || a[i].origPath != b[i].origPath || a[i].status != b[i].status ||
        a[i].isStaged != b[i].isStaged)
      return false;
  return true;
}
}  // namespace

void GitPanelViewModel::rebuildChanges(bool force) {
  static const QList<GitChangedFile> none;
  const QList<GitChangedFile>& files = service_ ? service_->changedFiles() : none;
  // changesShown_ lets the first call through even without files, when an empty list would
  // otherwise look already shown.
  if (!force && changesShown_ && sameFiles(files, shownFiles_)) return;
  shownFiles_ = files;
  changesShown_ = true;
  rows_.setSection(GitPanelRowsModel::Section::commitBox, gitrows::commitBoxRows(files));
  rows_.setSection(GitPanelRowsModel::Section::changes, gitrows::changesRows(files, sections_.changesExpanded));
}

void GitPanelViewModel::rebuildBranches() {
  static const QList<GitBranch> none;
  rows_.setSection(GitPanelRowsModel::Section::branches,
                   gitrows::branchesRows(service_ ? service_->branches() : none,
                                         service_ ? service_->currentBranch() : QString(), sections_));
}

void GitPanelViewModel::rebuildGraph() {
  static const QList<GitCommit> none;
  const QList<GitCommit>& commits = service_ ? service_->recentCommits() : none;
  // A commit's open state and loaded lines live as long as it stays listed.
  for (auto it = commitStates_.begin(); it != commitStates_.end();) {
    const QString hash = it.key();
    const bool listed =
        std::any_of(commits.cbegin(), commits.cend(), [&](const GitCommit& c) { return c.id == hash; });
    it = listed ? std::next(it) : commitStates_.erase(it);
  }
  rows_.setSection(GitPanelRowsModel::Section::graph,
                   gitrows::graphRows(commits, service_ ? service_->currentBranch() : QString(),
                                      sections_.graphExpanded, commitStates_, commitsHaveWebPages()));
}

void GitPanelViewModel::rebuildAll() {
  rebuildChanges();
  rebuildBranches();
  rebuildGraph();
  rows_.setSection(GitPanelRowsModel::Section::github, gitrows::githubRows());
}

// ---- actions -------------------------------------------------------------------

void GitPanelViewModel::refresh() {
  if (!ensureService()) return;
  service_->refresh();
}

QCoro::Task<void> GitPanelViewModel::pull() {
  if (!ensureService()) co_return;
  // The panel may be destroyed while git runs. self turns null then, and after the await no member
  // may be touched without checking it; the commands below that use members after an await do the
  // same.
  QPointer<GitPanelViewModel> self(this);
  const auto error = co_await service_->pull();
  if (self) showError(error);
}

QCoro::Task<void> GitPanelViewModel::push() {
  if (!ensureService()) co_return;
  QPointer<GitPanelViewModel> self(this);
  const auto error = co_await service_->push();
  if (self) showError(error);
}

void GitPanelViewModel::openRepoInBrowser() {
  if (!service_) return;
  const auto url = service_->repoWebUrl();
  if (url && gitrows::isWebLink(*url)) deps_.openLink(*url);
}

void GitPanelViewModel::openCommit(const QString& hash) {
  if (!service_) return;
  const auto url = service_->commitWebUrl(hash);
  if (url && gitrows::isWebLink(*url)) deps_.openLink(*url);
}

QCoro::Task<void> GitPanelViewModel::generateMessage() {
  if (!ensureService()) co_return;
  if (isGeneratingMessage_) co_return;
  QPointer<GitPanelViewModel> self(this);
  isGeneratingMessage_ = true;
  Q_EMIT generatingChanged();
  const std::optional<QString> message = co_await service_->generateCommitMessage();
  if (!self) co_return;
  // Without a result the text in the box stays; a result replaces it, including what was typed
  // during the wait.
  if (message) setCommitMessage(*message);
  isGeneratingMessage_ = false;
  Q_EMIT generatingChanged();
}

QCoro::Task<void> GitPanelViewModel::commit() {
  if (!ensureService()) co_return;
  if (!hasMessage()) co_return;
  QPointer<GitPanelViewModel> self(this);
  // commitMessage_ can change during the await, so one copy serves both the commit and the
  // comparison afterwards.
  const QString message = commitMessage_;
  const auto error = co_await service_->commit(message);
  if (!self) co_return;
  if (error) {
    // The message stays for another try.
    showError(error);
    co_return;
  }
  // Text typed while git worked is the user's next message: it stays.
  if (commitMessage_ == message) setCommitMessage(QString());
}

QCoro::Task<void> GitPanelViewModel::stageAll() {
  if (!ensureService()) co_return;
  co_await service_->stageAll();
}

QCoro::Task<void> GitPanelViewModel::toggleStage(QString key) {
  if (!service_) co_return;
  // A row key such as "file:src/a.c" loses its five-character prefix; a bare path is taken as it
  // is.
  const QString path = key.startsWith(QLatin1String("file:")) ? key.mid(5) : key;
  for (const GitChangedFile& f : service_->changedFiles()) {
    if (f.path != path) continue;
    // The copy holds the paths across the await, when the list may be replaced by a refresh. For
    // the same reason the method returns after the call and does not go on with the loop.
    const GitChangedFile file = f;
    if (file.isStaged)
      co_await service_->unstageFile(file.path, file.origPath);
    else
      co_await service_->stageFile(file.path, file.origPath);
    co_return;
  }
}

void GitPanelViewModel::toggleChanges() {
  sections_.changesExpanded = !sections_.changesExpanded;
  // Forced because only the expanded flag changed: with the same files the rebuild would be
  // skipped.
  rebuildChanges(true);
}

void GitPanelViewModel::toggleBranches() {
  sections_.branchesExpanded = !sections_.branchesExpanded;
  rebuildBranches();
}

void GitPanelViewModel::toggleGraph() {
  sections_.graphExpanded = !sections_.graphExpanded;
  rebuildGraph();
}

void GitPanelViewModel::toggleNewBranchInput() {
  // The input is a row of the branches: a collapsed section opens to show it,
  // rather than toggle a row nobody sees.
  if (!sections_.branchesExpanded) {
    sections_.branchesExpanded = true;
    sections_.showNewBranchInput = true;
  } else {
    // Hiding the row this way keeps the typed name; cancelNewBranch clears it.
    sections_.showNewBranchInput = !sections_.showNewBranchInput;
  }
  Q_EMIT newBranchChanged();
  rebuildBranches();
}

void GitPanelViewModel::cancelNewBranch() {
  setNewBranchName(QString());
  if (!sections_.showNewBranchInput) return;
  sections_.showNewBranchInput = false;
  Q_EMIT newBranchChanged();
  rebuildBranches();
}

QCoro::Task<void> GitPanelViewModel::confirmNewBranch() {
  if (!ensureService()) co_return;
  const QString name = newBranchName_.trimmed();
  if (name.isEmpty()) co_return;
  QPointer<GitPanelViewModel> self(this);
  const auto error = co_await service_->createBranch(name);
  if (!self) co_return;
  if (error) {
    showError(error);
    co_return;
  }
  // Only success closes the input; after an error the name is kept for another try.
  cancelNewBranch();
}

QCoro::Task<void> GitPanelViewModel::checkoutBranch(QString name, bool remote) {
  if (!ensureService()) co_return;
  const QString target = remote ? gitrows::localNameOfRemote(name) : name;
  if (!remote && name == service_->currentBranch()) co_return;
  // Tested on the full name, not on target: "origin/HEAD" is refused, but cut down to "HEAD" it
  // would no longer end in "/HEAD" and would pass.
  if (!gitrows::isSwitchable(GitBranch{name, false, remote})) co_return;
  QPointer<GitPanelViewModel> self(this);
  const auto error = co_await service_->checkout(target);
  if (self) showError(error);
}

QCoro::Task<void> GitPanelViewModel::mergeBranch(QString name) {
  if (!ensureService()) co_return;
  QPointer<GitPanelViewModel> self(this);
  const auto error = co_await service_->merge(name);
  if (self) showError(error);
}

QCoro::Task<void> GitPanelViewModel::deleteBranch(QString name) {
  if (!ensureService()) co_return;
  QPointer<GitPanelViewModel> self(this);
  const auto error = co_await service_->deleteBranch(name);
  if (self) showError(error);
}

QCoro::Task<void> GitPanelViewModel::toggleCommit(QString hash) {
  if (!service_) co_return;
  // The entry is made on the first toggle, collapsed, so that toggle opens it. The reference must
  // not be used after rebuildGraph, which erases states of commits no longer listed; load is
  // therefore worked out before.
  gitrows::CommitState& state = commitStates_[hash];
  state.expanded = !state.expanded;
  const bool load = state.expanded && state.files.isEmpty();
  rebuildGraph();
  if (!load) co_return;
  QPointer<GitPanelViewModel> self(this);
  const GitCommitDiff diff = co_await service_->fetchCommitDiff(hash);
  if (!self) co_return;
  // Looked up afresh because a refresh during the await may have dropped the commit. find is used
  // since operator[] would bring back an entry for it.
  const auto it = commitStates_.find(hash);
  if (it == commitStates_.end()) co_return;
  // Stored even if the row was closed meanwhile, so the next opening needs no fetch. A diff
  // without files leaves the list empty and is fetched again on each opening.
  it->files = diff.files;
  rebuildGraph();
}

QCoro::Task<void> GitPanelViewModel::initRepo() {
  if (!ensureService()) co_return;
  QPointer<GitPanelViewModel> self(this);
  // The offer went by the names; the folder itself is checked too, so a link
  // to the home folder (or above it) is not made a repository either.
  // (The task is named before it is awaited: this compiler mishandles a
  // lambda made inside a co_await.)
  auto checking = runInBackground([folder = service_->workingDirectory()] {
    const QString home = QDir::homePath();
    const auto real = [](const QString& path) {
      // canonicalFilePath follows links but returns an empty text for a path that does not exist;
      // the cleaned name is used then, as an empty folder would be refused outright.
      const QString canonical = QFileInfo(path).canonicalFilePath();
      return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    // A link "/work/h" to the home folder passes by name, yet resolves to home itself and fails
    // the second test.
    return gitrows::mayInitRepoIn(folder, home) && gitrows::mayInitRepoIn(real(folder), real(home));
  });
  const bool allowed = co_await std::move(checking);
  if (!self || !self->service_) co_return;
  // The refusal goes to the log only; no error text is shown.
  if (!allowed) {
    logLine(QStringLiteral("⚠️ [GitPanel] Refused to make the home folder or one above it a repository"));
    co_return;
  }
  const auto error = co_await service_->initRepo();
  if (self) showError(error);
}

void GitPanelViewModel::disconnectGitHub() { github()->disconnectAccount(); }

void GitPanelViewModel::startPull() { detach(pull()); }
void GitPanelViewModel::startPush() { detach(push()); }
void GitPanelViewModel::startGenerateMessage() { detach(generateMessage()); }
void GitPanelViewModel::startCommit() { detach(commit()); }
void GitPanelViewModel::startStageAll() { detach(stageAll()); }
// The coroutine takes the key by value, since the caller's string may be gone by the time it
// resumes after an await; the methods below with a name or hash do likewise.
void GitPanelViewModel::startToggleStage(const QString& key) { detach(toggleStage(key)); }
void GitPanelViewModel::startConfirmNewBranch() { detach(confirmNewBranch()); }
void GitPanelViewModel::startCheckout(const QString& name, bool remote) { detach(checkoutBranch(name, remote)); }
void GitPanelViewModel::startMerge(const QString& name) { detach(mergeBranch(name)); }
void GitPanelViewModel::startDelete(const QString& name) { detach(deleteBranch(name)); }
void GitPanelViewModel::startToggleCommit(const QString& hash) { detach(toggleCommit(hash)); }
void GitPanelViewModel::startInitRepo() { detach(initRepo()); }

}  // namespace zorva
