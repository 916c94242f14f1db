#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include "git/GitRecords.h"

namespace zorva {

// What the git panel's rows show, as pure functions of the repository's
// snapshot: the icons, letters and colours of one row, and the panel's flat
// list of rows (section headers, files, branches, commits) built section by
// section, so the list view only ever holds the rows on screen.
namespace gitrows {

// The fixed colours of the rows.
inline const QColor amber{245, 158, 11};
inline const QColor green{34, 197, 94};
inline const QColor red{239, 68, 68};
inline const QColor blue{59, 130, 246};
inline const QColor grey{107, 114, 128};
inline const QColor darkRed{220, 38, 38};
inline const QColor violet{139, 92, 246};
inline const QColor cyan{6, 182, 212};
inline const QColor pink{236, 72, 153};

// The symbol for a file, chosen by the extension of its name (any case).
QString fileIcon(const QString& path);
QString statusLetter(GitFileStatus status);
QColor statusColor(GitFileStatus status);
// A commit's dot: one of seven colours picked by its hash alone, so a commit
// keeps its colour across refreshes.
QColor dotColor(const QString& hash);

// One line of a commit's changed files ("M\tsrc/app/main.c").
struct DetailLine {
  QString status;
  QString name;    // last path component
  QString folder;  // the rest, without a trailing "/"
  QColor color;
  bool operator==(const DetailLine&) const = default;
};
DetailLine detailLine(const QString& entry);

// The last path component.
QString fileName(const QString& path);
// "GitHub", "GitLab", "Bitbucket"; empty for none.
QString hostName(GitRemoteHost host);
// The local branch a remote-tracking branch is checked out as: only a
// leading "origin/" goes ("origin/feature/origin/x" gives "feature/origin/x").
QString localNameOfRemote(const QString& remoteBranch);
// Whether `branch` is one the user can switch to: not git's stand-in for a
// detached head ("(HEAD detached at …)") and not the remote's HEAD pointer.
bool isSwitchable(const GitBranch& branch);
// Only web pages leave the app: http and https, nothing else.
bool isWebLink(const QUrl& url);
// Whether the panel may offer to make `folder` a repository: never the home
// folder nor one above it (a repository there would take in everything the
// user has). Both are absolute paths; "." and ".." parts and a trailing slash
// do not count.
bool mayInitRepoIn(const QString& folder, const QString& home);

enum class RowKind {
  commitBox,
  changesHeader,
  file,
  emptyText,
  branchesHeader,
  newBranch,
  branch,
  remoteCaption,
  graphHeader,
  commit,
  github,
};

// One row of the panel's list. `key` is stable for as long as the thing it
// shows: a section, a file by path, a branch by name, a commit by hash.
struct Row {
  RowKind kind = RowKind::emptyText;
  QString key;
  QString title;   // file name, branch name, commit subject, caption, empty text
  QString detail;  // file folder, commit hash
  QString icon;
  QString letter;
  QColor color;
  QString author;
  QString date;
  QString badge;  // branch badge of the HEAD commit
  bool hasBadge = false;
  bool staged = false;
  bool current = false;
  bool remote = false;
  bool expanded = false;  // a section or a commit open
  bool first = false;
  bool last = false;
  bool hasWebLink = false;
  int count = -1;  // a header's badge; -1: none
  QVariantList details;
  bool operator==(const Row&) const = default;
};

// The panel's own view state that the rows depend on.
struct Sections {
  bool changesExpanded = true;
  bool branchesExpanded = false;
  bool graphExpanded = true;
  bool showNewBranchInput = false;
};

// A commit row's own state, kept by hash across refreshes.
struct CommitState {
  bool expanded = false;
  QStringList files;
};

QList<Row> commitBoxRows(const QList<GitChangedFile>& files);
QList<Row> changesRows(const QList<GitChangedFile>& files, bool expanded);
QList<Row> branchesRows(const QList<GitBranch>& branches, const QString& currentBranch, const Sections& sections);
// `webLinked` says whether commits have a web page (a known hosting service).
QList<Row> graphRows(const QList<GitCommit>& commits, const QString& currentBranch, bool expanded,
                     const QHash<QString, CommitState>& states, bool webLinked);
QList<Row> githubRows();

}  // namespace gitrows
}  // namespace zorva
