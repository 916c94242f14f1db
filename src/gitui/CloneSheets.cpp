/*
 * Runs the clone and import forms: the shared base holds the address, the parent folder and the
 * state of one clone, and the two sheets add ways to fill those fields. A clone copies its inputs,
 * creates the parent folder in the background, then awaits git while progress chunks update the
 * form. Success emits completed and then dismissRequested, the same end that picking a local
 * folder reaches. Pickers, clones and repository requests finish later, so their continuations
 * check a QPointer before touching the form.
 */
#include "gitui/CloneSheets.h"

#include <QDir>

#include "git/GitHubAuthService.h"
#include "git/GitService.h"
#include "platform/Background.h"
#include "platform/FolderPicker.h"
#include "platform/PrivateFiles.h"

namespace zorva {

// ---- the clone form ------------------------------------------------------

CloneForm::CloneForm(CloneSheetDependencies deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

void CloneForm::setRepoUrl(const QString& url) {
  if (repoUrl_ == url) return;
  repoUrl_ = url;
  Q_EMIT formChanged();
}

void CloneForm::setDestinationPath(const QString& path) {
  if (destinationPath_ == path) return;
  destinationPath_ = path;
  Q_EMIT formChanged();
}

QVariantList CloneForm::quickHosts() const {
  const auto host = [](const QString& label, const QString& prefix) {
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("prefix"), prefix}};
  };
  return {host(QStringLiteral("GitHub"), deps_.hosts.github), host(QStringLiteral("GitLab"), deps_.hosts.gitlab),
          host(QStringLiteral("Bitbucket"), deps_.hosts.bitbucket)};
}

QString CloneForm::home() const { return deps_.home.isEmpty() ? QDir::homePath() : deps_.home; }

// Asks for a folder and passes it on only if one was really chosen; a missing or empty answer
// changes nothing.
void CloneForm::choose(std::function<void(QString)> chosen) {
  if (!deps_.folderPicker) return;
  QPointer<CloneForm> self(this);
  deps_.folderPicker->choose(QString(), pickerAccept, [self, chosen](std::optional<QString> folder) {
    // The callbacks given to choose() capture a bare this, so self has to be checked before chosen
    // runs: the form may be gone by the time the picker answers.
    if (self && folder && !folder->isEmpty()) chosen(*folder);
  });
}

void CloneForm::pickDestination() {
  choose([this](const QString& folder) { setDestinationPath(folder); });
}

void CloneForm::finish(const QString& path) {
  Q_EMIT completed(path);
  Q_EMIT dismissRequested();
}

void CloneForm::setProgress(const QString& chunk) {
  // Each chunk replaces the one before, so the displayed lines come from the latest chunk alone.
  cloneProgress_ = chunk;
  Q_EMIT cloneStateChanged();
}

// The coroutine starts running when called, and dropping its task object does not cancel it.
void CloneForm::clone() { [[maybe_unused]] auto task = cloneTask(); }

QCoro::Task<void> CloneForm::cloneTask() {
  // The flag is set below before the first suspension, so a second call during a running clone
  // returns here.
  if (!canClone() || isCloning_) co_return;
  // Copies are taken because the fields can still be edited while the clone is suspended; the
  // folder reported at the end must be the one git was given.
  const QString url = clonerules::trimmedUrl(repoUrl_);
  const QString parent = destinationPath_;  // as typed
  const QString destination = clonerules::destination(parent, url);
  isCloning_ = true;
  cloneError_.reset();
  cloneProgress_.clear();
  Q_EMIT cloneStateChanged();

  QPointer<CloneForm> self(this);
  std::optional<QString> error;
  // The parent is not trimmed, so " /work" passes canClone() but counts as relative here and gets
  // the error without git being run.
  if (!QDir::isAbsolutePath(parent)) {
    // A relative folder would land wherever the app was started from.
    error = relativeParentError;
  } else {
    // Created with any missing parents, each the owner's alone; a failure
    // shows as git's own.
    auto makeParent = [parent] { makePrivatePath(parent); };
    auto making = runInBackground(std::move(makeParent));
    co_await std::move(making);
    GitService::ProgressCallback onProgress = [self](const QString& chunk) {
      if (self) self->setProgress(chunk);
    };
    auto cloning = GitService::cloneRepo(url, destination, onProgress);
    error = co_await std::move(cloning);
  }
  // The form may have been destroyed during either wait; from here on members are used, so nothing
  // may come before this check.
  if (!self) co_return;
  // Cleared before the signals below, so that a completed handler calling release() finds no clone
  // running and the form can go.
  isCloning_ = false;
  cloneError_ = error;
  Q_EMIT cloneStateChanged();
  if (!error) finish(destination);
  // A release() during the clone only set the flag; the postponed deletion happens here, after the
  // result has been reported.
  if (released_) deleteLater();
}

// Deletion goes through the event loop, which lets a signal handler of this form call it. While a
// clone runs, cloneTask() takes over the deletion.
void CloneForm::release() {
  released_ = true;
  if (!isCloning_) deleteLater();
}

// ---- the clone sheet -----------------------------------------------------

void CloneRepoSheetModel::present(const QString& initialDestination) {
  if (!initialDestination.isEmpty()) setDestinationPath(initialDestination);
  else if (destinationPath().isEmpty()) setDestinationPath(clonerules::defaultParent(home()));
}

// ---- the import sheet ----------------------------------------------------

ImportProjectSheetModel::ImportProjectSheetModel(CloneSheetDependencies deps, QObject* parent)
    : CloneForm(std::move(deps), parent),
      sshHosts_({"name", "hostname"}),
      repositories_({"fullName", "cloneUrl", "description", "language", "isPrivate"}) {
  if (deps_.github)
    connect(deps_.github, &GitHubAuthService::stateChanged, this, &ImportProjectSheetModel::authenticationChanged);
}

void ImportProjectSheetModel::setMode(const QString& mode) {
  if (mode_ == mode) return;
  // An unknown mode is ignored without a signal, and the current one stays.
  if (mode != QLatin1String("open") && mode != QLatin1String("clone") && mode != QLatin1String("ssh")) return;
  mode_ = mode;
  Q_EMIT modeChanged();
}

QVariantList ImportProjectSheetModel::modes() const {
  const auto card = [](const QString& mode, const QString& title, const QString& icon) {
    return QVariantMap{{QStringLiteral("mode"), mode}, {QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}};
  };
  // The mode values must be among those setMode() accepts, or choosing a card would have no
  // effect.
  return {card(QStringLiteral("open"), QStringLiteral("Открыть папку"), QStringLiteral("folder")),
          card(QStringLiteral("clone"), QStringLiteral("Клонировать"), QStringLiteral("arrow.down.circle")),
          card(QStringLiteral("ssh"), QStringLiteral("SSH"), QStringLiteral("terminal"))};
}

bool ImportProjectSheetModel::isAuthenticated() const { return deps_.github && deps_.github->isAuthenticated(); }

void ImportProjectSheetModel::setRepoSearchText(const QString& text) {
  if (repoSearchText_ == text) return;
  repoSearchText_ = text;
  // The rows are rebuilt before the signal, so listeners find the list already matching the new
  // text.
  showRepos();
  Q_EMIT reposChanged();
}

void ImportProjectSheetModel::showRepos() {
  QList<QVariantMap> rows;
  for (const GitHubRepo& r : filteredRepos()) {
    // The limit counts rows after filtering, so a match far down the full list can still be shown;
    // githubRepos_ itself stays whole.
    if (rows.size() == githubrepos::shownRows) break;
    rows.append({{QStringLiteral("fullName"), r.fullName},
                 {QStringLiteral("cloneUrl"), r.cloneUrl},
                 {QStringLiteral("description"), r.description},
                 {QStringLiteral("language"), r.language},
                 {QStringLiteral("isPrivate"), r.isPrivate}});
  }
  repositories_.setRows(std::move(rows));
}

// The host rows are read again and replaced at each showing, before this returns; the repository
// rows arrive later through loadGitHubRepos().
void ImportProjectSheetModel::present() {
  QList<QVariantMap> hosts;
  for (const SSHHost& h : GitService::readSSHHosts(home()))
    hosts.append({{QStringLiteral("name"), h.name}, {QStringLiteral("hostname"), h.hostname}});
  sshHosts_.setRows(std::move(hosts));
  if (isAuthenticated()) [[maybe_unused]] auto task = loadGitHubRepos();
}

QCoro::Task<void> ImportProjectSheetModel::loadGitHubRepos() {
  QPointer<ImportProjectSheetModel> self(this);
  QPointer<GitHubAuthService> github(deps_.github);
  if (!github || !deps_.network) co_return;
  const std::optional<QString> token = co_await github->token();
  // Leaving before the loading flag is raised means that a missing token never leaves the sheet
  // showing a load in progress.
  if (!self || !token) co_return;
  isLoadingRepos_ = true;
  Q_EMIT reposChanged();
  auto fetching = githubrepos::fetch(*deps_.network, deps_.githubConfig, *token);
  const std::optional<QList<GitHubRepo>> repos = co_await std::move(fetching);
  if (!self) co_return;
  // A failed request keeps the earlier list and rows; the loading flag is lowered either way.
  if (repos) {
    githubRepos_ = *repos;
    showRepos();
  }
  isLoadingRepos_ = false;
  Q_EMIT reposChanged();
}

void ImportProjectSheetModel::pickFolder() {
  // The chosen folder is reported directly and the sheet asked to close, with no clone and no
  // change to destinationPath.
  choose([this](const QString& folder) { finish(folder); });
}

void ImportProjectSheetModel::chooseRepository(const QString& fullName) {
  // Looks through the whole list, not just the rows shown. A name no longer in it leaves the
  // address field alone.
  for (const GitHubRepo& r : githubRepos_) {
    if (r.fullName != fullName) continue;
    setRepoUrl(r.cloneUrl);
    return;
  }
}

}  // namespace zorva
