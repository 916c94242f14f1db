#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "git/GitHubConfig.h"
#include "gitui/CloneRules.h"
#include "gitui/GitHubRepos.h"
#include "gitui/GitRowsModel.h"

namespace zorva {

class FolderPicker;
class GitHubAuthService;

// What the clone forms use from outside.
struct CloneSheetDependencies {
  // Serves the folder buttons; none: they do nothing.
  FolderPicker* folderPicker = nullptr;
  // The user's home folder (the clone sheet's default parent, ~/.ssh/config);
  // QDir::homePath() when empty.
  QString home;
  CloneHosts hosts = CloneHosts::main();
  // The import sheet's GitHub account; none: never signed in.
  GitHubAuthService* github = nullptr;
  GitHubConfig githubConfig = GitHubConfig::main();
  // Carries the repository list's request; must outlive the sheets.
  QNetworkAccessManager* network = nullptr;
};

// One presentation of a clone form: the repository address, the parent
// folder, the running clone's progress and the last failure. The sheet that
// shows it is the clone sheet or the import sheet. A finished clone reports
// its folder through `completed`, then asks the sheet to close; a failed one
// keeps the form as it was and shows git's words.
class CloneForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString repoUrl READ repoUrl WRITE setRepoUrl NOTIFY formChanged)
  Q_PROPERTY(QString destinationPath READ destinationPath WRITE setDestinationPath NOTIFY formChanged)
  Q_PROPERTY(bool canClone READ canClone NOTIFY formChanged)
  Q_PROPERTY(bool isCloning READ isCloning NOTIFY cloneStateChanged)
  // The progress for the eye: its last three lines, and its last line.
  Q_PROPERTY(QString progressText READ progressText NOTIFY cloneStateChanged)
  Q_PROPERTY(QString progressLine READ progressLine NOTIFY cloneStateChanged)
  Q_PROPERTY(bool hasError READ hasError NOTIFY cloneStateChanged)
  Q_PROPERTY(QString cloneError READ cloneErrorText NOTIFY cloneStateChanged)
  // The quick inserts, each {label, prefix}, in order GitHub, GitLab, Bitbucket.
  Q_PROPERTY(QVariantList quickHosts READ quickHosts CONSTANT)
  Q_PROPERTY(QString urlPlaceholder READ urlPlaceholder CONSTANT)
  Q_PROPERTY(QString sshPlaceholder READ sshPlaceholder CONSTANT)

 public:
  static inline const QString pickerAccept = QStringLiteral("Выбрать");
  static inline const QString relativeParentError =
      QStringLiteral("Укажите полный путь к папке назначения, начиная с «/»");

  explicit CloneForm(CloneSheetDependencies deps, QObject* parent = nullptr);

  QString repoUrl() const { return repoUrl_; }
  void setRepoUrl(const QString& url);
  QString destinationPath() const { return destinationPath_; }
  void setDestinationPath(const QString& path);
  bool canClone() const { return clonerules::canClone(repoUrl_, destinationPath_); }
  bool isCloning() const { return isCloning_; }
  QString progressText() const { return clonerules::progressLines(cloneProgress_, 3); }
  QString progressLine() const { return clonerules::progressLines(cloneProgress_, 1); }
  const std::optional<QString>& cloneError() const { return cloneError_; }
  bool hasError() const { return cloneError_.has_value(); }
  QString cloneErrorText() const { return cloneError_.value_or(QString()); }
  QVariantList quickHosts() const;
  QString urlPlaceholder() const { return deps_.hosts.urlPlaceholder(); }
  QString sshPlaceholder() const { return deps_.hosts.sshPlaceholder(); }

  // A quick insert: the field becomes the host's address, whatever it held.
  Q_INVOKABLE void insertHost(const QString& prefix) { setRepoUrl(prefix); }
  // The folder panel; a chosen folder becomes the parent folder.
  Q_INVOKABLE void pickDestination();
  // Starts a clone when the form is ready and none runs.
  Q_INVOKABLE void clone();
  // The same, for callers that wait for the end.
  QCoro::Task<void> cloneTask();

  // A newer presentation took this form's place: it goes, once a running
  // clone has ended (a clone outlives its sheet and still reports its folder).
  void release();

 Q_SIGNALS:
  void formChanged();
  void cloneStateChanged();
  // A folder is ready: the clone's working copy or a chosen folder.
  void completed(const QString& path);
  // The sheet closes itself.
  void dismissRequested();

 protected:
  QString home() const;
  void choose(std::function<void(QString)> chosen);
  void finish(const QString& path);

  CloneSheetDependencies deps_;

 private:
  void setProgress(const QString& chunk);

  QString repoUrl_;
  QString destinationPath_;
  bool isCloning_ = false;
  QString cloneProgress_;
  std::optional<QString> cloneError_;
  bool released_ = false;
};

// The clone sheet of an agent folder: clones into a subfolder of the given
// folder (or of ~/Developer). (The sheets name their base in full: Qt's type
// registrar finds a base class by its qualified name, and without it the
// views' lint knows none of the form's members.)
class CloneRepoSheetModel : public zorva::CloneForm {
  Q_OBJECT
 public:
  using CloneForm::CloneForm;
  // Shown: the given folder becomes the parent; without one an empty field
  // gets the default.
  void present(const QString& initialDestination);
};

// The import sheet: a local folder, a clone by address (with the user's
// GitHub repositories when signed in) or a clone over SSH (with the hosts of
// the SSH configuration).
class ImportProjectSheetModel : public zorva::CloneForm {
  Q_OBJECT
  // "open", "clone" or "ssh".
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
  // The modes as cards: each {mode, title, icon}, in order.
  Q_PROPERTY(QVariantList modes READ modes CONSTANT)
  Q_PROPERTY(bool showsCloneButton READ showsCloneButton NOTIFY modeChanged)
  Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY authenticationChanged)
  Q_PROPERTY(zorva::GitRowsModel* sshHosts READ sshHostsModel CONSTANT)
  // The repositories the search lets through, the first eight.
  Q_PROPERTY(zorva::GitRowsModel* repositories READ repositoriesModel CONSTANT)
  Q_PROPERTY(bool isLoadingRepos READ isLoadingRepos NOTIFY reposChanged)
  Q_PROPERTY(QString repoSearchText READ repoSearchText WRITE setRepoSearchText NOTIFY reposChanged)

 public:
  explicit ImportProjectSheetModel(CloneSheetDependencies deps, QObject* parent = nullptr);

  QString mode() const { return mode_; }
  void setMode(const QString& mode);
  QVariantList modes() const;
  bool showsCloneButton() const { return mode_ != QLatin1String("open"); }
  bool isAuthenticated() const;
  GitRowsModel* sshHostsModel() { return &sshHosts_; }
  GitRowsModel* repositoriesModel() { return &repositories_; }
  bool isLoadingRepos() const { return isLoadingRepos_; }
  QString repoSearchText() const { return repoSearchText_; }
  void setRepoSearchText(const QString& text);
  const QList<GitHubRepo>& githubRepos() const { return githubRepos_; }
  QList<GitHubRepo> filteredRepos() const { return githubrepos::filter(githubRepos_, repoSearchText_); }

  // Shown: reads the SSH hosts and, when signed in to GitHub, starts the
  // repository list.
  void present();
  // The list of the user's repositories; nothing without a token.
  QCoro::Task<void> loadGitHubRepos();

  // The open mode's folder panel: a chosen folder is ready at once.
  Q_INVOKABLE void pickFolder();
  // A repository row: its clone address goes into the field.
  Q_INVOKABLE void chooseRepository(const QString& fullName);
  // A host row: "git@<host name>:" goes into the field.
  Q_INVOKABLE void useSshHost(const QString& hostname) { setRepoUrl(clonerules::sshAddress(hostname)); }

 Q_SIGNALS:
  void modeChanged();
  void authenticationChanged();
  void reposChanged();

 private:
  void showRepos();

  QString mode_ = QStringLiteral("clone");
  GitRowsModel sshHosts_;
  GitRowsModel repositories_;
  QList<GitHubRepo> githubRepos_;
  bool isLoadingRepos_ = false;
  QString repoSearchText_;
};

}  // namespace zorva
