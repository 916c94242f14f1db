/*
 * Builds the rows of a list from git records: helpers choose the text, symbol and colour of one
 * row, and one builder per section puts them together. The builders keep nothing between calls, so
 * equal arguments give equal rows and a caller can rebuild a section at will. A header row comes
 * first in the changes, branches and graph sections and is returned even when the section is
 * collapsed. Keys carry a prefix such as "file:" or "branch:", which lets a caller match a row of
 * one build with the same thing in the next.
 */
#include "gitui/GitPanelRows.h"

#include <QDir>
#include <QVariantMap>
#include <cstdlib>

namespace zorva::gitrows {

// A path without a slash comes back whole, and one that ends in a slash gives an empty name, which
// is why changesRows cuts that slash off first.
QString fileName(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

bool mayInitRepoIn(const QString& folder, const QString& home) {
  if (folder.isEmpty()) return false;
  const QString f = QDir::cleanPath(folder);
  const QString h = QDir::cleanPath(home);
  if (f == h) return false;
  // "/" holds every folder, home included.
  const QString prefix = f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
  // The slash that ends the prefix keeps the comparison to whole folder names: with home
  // "/home/user", "/home" is refused, but "/home/us" is allowed because "/home/us/" does not begin
  // the home path. Only text is compared, so links are not followed.
  return !h.startsWith(prefix);
}

QString fileIcon(const QString& path) {
  const QString name = fileName(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A name that is only a leading dot (".gitignore") has no extension.
  const QString ext = dot <= 0 ? QString() : name.mid(dot + 1).toLower();
  static const QHash<QString, QString> icons{
      {QStringLiteral("swift"), QStringLiteral("swift")},
      {QStringLiteral("ts"), QStringLiteral("t.square")},
      {QStringLiteral("tsx"), QStringLiteral("t.square")},
      {QStringLiteral("js"), QStringLiteral("j.square")},
      {QStringLiteral("jsx"), QStringLiteral("j.square")},
      {QStringLiteral("html"), QStringLiteral("chevron.left.forwardslash.chevron.right")},
      {QStringLiteral("css"), QStringLiteral("paintbrush")},
      {QStringLiteral("scss"), QStringLiteral("paintbrush")},
      {QStringLiteral("json"), QStringLiteral("curlybraces")},
      {QStringLiteral("md"), QStringLiteral("doc.text")},
      {QStringLiteral("py"), QStringLiteral("p.square")},
      {QStringLiteral("yml"), QStringLiteral("list.bullet.indent")},
      {QStringLiteral("yaml"), QStringLiteral("list.bullet.indent")},
      {QStringLiteral("png"), QStringLiteral("photo")},
      {QStringLiteral("jpg"), QStringLiteral("photo")},
      {QStringLiteral("jpeg"), QStringLiteral("photo")},
      {QStringLiteral("gif"), QStringLiteral("photo")},
      {QStringLiteral("svg"), QStringLiteral("photo")},
  };
  // "src/App.TSX" arrives here as "tsx" and gives "t.square"; an empty or unlisted extension gets
  // the plain "doc".
  return icons.value(ext, QStringLiteral("doc"));
}

QString statusLetter(GitFileStatus status) {
  switch (status) {
    case GitFileStatus::modified: return QStringLiteral("M");
    case GitFileStatus::added: return QStringLiteral("A");
    case GitFileStatus::deleted: return QStringLiteral("D");
    case GitFileStatus::renamed: return QStringLiteral("R");
    case GitFileStatus::untracked: return QStringLiteral("U");
    case GitFileStatus::conflicted: return QStringLiteral("!");
  }
  // Reached only by a value outside the enumerators; statusColor falls back to modified as well,
  // so letter and colour still agree.
  return QStringLiteral("M");
}

QColor statusColor(GitFileStatus status) {
  switch (status) {
    case GitFileStatus::modified: return amber;
    case GitFileStatus::added: return green;
    case GitFileStatus::deleted: return red;
    case GitFileStatus::renamed: return blue;
    case GitFileStatus::untracked: return grey;
    case GitFileStatus::conflicted: return darkRed;
  }
  return amber;
}

// Adds up the code points and takes the remainder by seven as an index: "a1" is 97 + 49 = 146,
// remainder 6, so pink. An empty hash sums to 0 and gets blue. The divisor must match the length
// of the table, and reordering the table recolours existing commits.
QColor dotColor(const QString& hash) {
  qint64 sum = 0;
  for (const char32_t scalar : hash.toUcs4()) sum += static_cast<qint64>(scalar);
  static const QColor colors[] = {blue, green, amber, red, violet, cyan, pink};
  return colors[std::llabs(sum) % 7];
}

DetailLine detailLine(const QString& entry) {
  const QStringList pieces = entry.split(QLatin1Char('\t'));
  DetailLine line;
  line.status = pieces.first();
  // An entry without a tab serves whole as both status and path; split yields at least one piece
  // even for an empty text, so first() above has something to return.
  const QString path = pieces.size() >= 2 ? pieces.at(1) : entry;
  line.name = fileName(path);
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  line.folder = slash < 0 ? QString() : path.left(slash);
  // The match is exact, so a status that is neither "A" nor "D" alone, one with further characters
  // included, gets amber.
  line.color = line.status == QLatin1String("A") ? green : line.status == QLatin1String("D") ? red : amber;
  return line;
}

QString hostName(GitRemoteHost host) {
  switch (host) {
    case GitRemoteHost::github: return QStringLiteral("GitHub");
    case GitRemoteHost::gitlab: return QStringLiteral("GitLab");
    case GitRemoteHost::bitbucket: return QStringLiteral("Bitbucket");
    case GitRemoteHost::none: return {};
  }
  return {};
}

QString localNameOfRemote(const QString& remoteBranch) {
  static const QString prefix = QStringLiteral("origin/");
  return remoteBranch.startsWith(prefix) ? remoteBranch.mid(prefix.size()) : remoteBranch;
}

bool isSwitchable(const GitBranch& branch) {
  if (branch.name.startsWith(QLatin1Char('('))) return false;
  // Only remote entries are tested, so a local branch named "x/HEAD" stays switchable.
  if (branch.isRemote && branch.name.endsWith(QLatin1String("/HEAD"))) return false;
  return true;
}

bool isWebLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // The host is required because a text such as "https:page" can be a valid URL that names no
  // site.
  return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

namespace {

Row header(RowKind kind, const QString& key, const QString& title, bool expanded, int count) {
  Row r;
  r.kind = kind;
  r.key = key;
  r.title = title;
  r.expanded = expanded;
  r.count = count;
  return r;
}

Row text(const QString& key, const QString& title) {
  Row r;
  r.kind = RowKind::emptyText;
  r.key = key;
  r.title = title;
  return r;
}

Row branchRow(const GitBranch& b, bool current) {
  Row r;
  r.kind = RowKind::branch;
  // The prefix keeps a local and a remote branch of the same name apart; equal keys would be taken
  // for the same row.
  r.key = (b.isRemote ? QStringLiteral("remote:") : QStringLiteral("branch:")) + b.name;
  r.title = b.name;
  r.current = current;
  r.remote = b.isRemote;
  return r;
}

}  // namespace

QList<Row> commitBoxRows(const QList<GitChangedFile>& files) {
  if (files.isEmpty()) return {};
  Row r;
  r.kind = RowKind::commitBox;
  r.key = QStringLiteral("commitBox");
  return {r};
}

QList<Row> changesRows(const QList<GitChangedFile>& files, bool expanded) {
  QList<Row> rows;
  rows.reserve(expanded ? files.size() + 1 : 1);
  rows << header(RowKind::changesHeader, QStringLiteral("changes"), QStringLiteral("CHANGES"), expanded,
                 files.isEmpty() ? -1 : static_cast<int>(files.size()));
  if (!expanded) return rows;
  if (files.isEmpty()) {
    rows << text(QStringLiteral("changes:empty"), QStringLiteral("Нет изменений"));
    return rows;
  }
  for (const GitChangedFile& f : files) {
    Row r;
    r.kind = RowKind::file;
    r.key = QStringLiteral("file:") + f.path;
    // git names a folder of untracked files by the folder, with its slash.
    const bool folder = f.path.endsWith(QLatin1Char('/'));
    // "src/new/" becomes "src/new" here, which gives the title "new/" and the detail "src/";
    // fileName on the uncut path would return an empty title.
    const QString path = folder ? f.path.chopped(1) : f.path;
    r.title = fileName(path) + (folder ? QStringLiteral("/") : QString());
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    r.detail = slash <= 0 ? QString() : path.left(slash + 1);
    r.icon = folder ? QStringLiteral("folder") : fileIcon(f.path);
    r.letter = statusLetter(f.status);
    r.color = statusColor(f.status);
    r.staged = f.isStaged;
    rows << std::move(r);
  }
  return rows;
}

QList<Row> branchesRows(const QList<GitBranch>& branches, const QString& currentBranch, const Sections& sections) {
  QList<const GitBranch*> locals, remotes;
  bool hasRemote = false;
  // Needs a pass of its own: a plain "origin" may stand before the first remote branch in the
  // list, and whether to drop it depends on there being one.
  for (const GitBranch& b : branches) hasRemote = hasRemote || b.isRemote;
  for (const GitBranch& b : branches) {
    if (!isSwitchable(b)) continue;
    // Newer git names the remote's HEAD pointer by the remote alone.
    if (!b.isRemote && hasRemote && b.name == QLatin1String("origin")) continue;
    (b.isRemote ? remotes : locals) << &b;
  }
  QList<Row> rows;
  // The badge counts local branches only, yet -1 depends on the whole list: with three remote
  // branches and no local one it is 0.
  rows << header(RowKind::branchesHeader, QStringLiteral("branches"), QStringLiteral("BRANCHES"),
                 sections.branchesExpanded, branches.isEmpty() ? -1 : static_cast<int>(locals.size()));
  if (!sections.branchesExpanded) return rows;
  if (sections.showNewBranchInput) {
    Row r;
    r.kind = RowKind::newBranch;
    r.key = QStringLiteral("newBranch");
    rows << r;
  }
  if (locals.isEmpty()) rows << text(QStringLiteral("branches:empty"), QStringLiteral("Нет веток"));
  for (const GitBranch* b : locals) rows << branchRow(*b, !currentBranch.isEmpty() && b->name == currentBranch);
  if (!remotes.isEmpty()) {
    Row caption;
    caption.kind = RowKind::remoteCaption;
    caption.key = QStringLiteral("remoteCaption");
    caption.title = QStringLiteral("Remote");
    rows << caption;
    for (const GitBranch* b : remotes) rows << branchRow(*b, false);
  }
  return rows;
}

QList<Row> graphRows(const QList<GitCommit>& commits, const QString& currentBranch, bool expanded,
                     const QHash<QString, CommitState>& states, bool webLinked) {
  QList<Row> rows;
  rows << header(RowKind::graphHeader, QStringLiteral("graph"), QStringLiteral("GRAPH"), expanded, -1);
  if (!expanded) return rows;
  if (commits.isEmpty()) {
    rows << text(QStringLiteral("graph:empty"), QStringLiteral("Нет коммитов"));
    return rows;
  }
  for (qsizetype i = 0; i < commits.size(); ++i) {
    const GitCommit& c = commits.at(i);
    Row r;
    r.kind = RowKind::commit;
    r.key = QStringLiteral("commit:") + c.id;
    r.title = c.message;
    r.detail = c.hash;
    r.author = c.author;
    r.date = c.date;
    r.color = dotColor(c.hash);
    r.first = i == 0;
    r.last = i == commits.size() - 1;
    r.hasBadge = c.isHead;
    // hasBadge is set apart from the text, so a HEAD commit keeps its badge flag when the current
    // branch name is empty.
    if (c.isHead) r.badge = currentBranch;
    r.hasWebLink = webLinked;
    const auto state = states.constFind(c.id);
    // A commit without a stored state stays collapsed with no details. Loaded lines go into the
    // row even while it is collapsed.
    if (state != states.cend()) {
      r.expanded = state->expanded;
      for (const QString& entry : state->files) {
        const DetailLine line = detailLine(entry);
        r.details << QVariantMap{{QStringLiteral("key"), entry},
                                 {QStringLiteral("status"), line.status},
                                 {QStringLiteral("name"), line.name},
                                 {QStringLiteral("folder"), line.folder},
                                 {QStringLiteral("color"), line.color}};
      }
    }
    rows << std::move(r);
  }
  return rows;
}

QList<Row> githubRows() {
  Row r;
  r.kind = RowKind::github;
  r.key = QStringLiteral("github");
  return {r};
}

}  // namespace zorva::gitrows
