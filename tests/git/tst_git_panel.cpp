// The git panel's view model and rows: the row helpers as tables, the panel's
// sections built from a snapshot, the refresh rules of its inputs, and its
// actions against real repositories made in a temporary folder.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "GitTestSupport.h"
#include "git/GitService.h"
#include "gitui/GitPanelRows.h"
#include "gitui/GitPanelViewModel.h"
#include "support/TestSupport.h"

using namespace zorva;
using zorva::test::GitSandbox;

namespace {

// The id is new on each call, so two files made for the same path still differ in it. Row keys
// such as "file:new.txt" are built from the path.
GitChangedFile changed(const QString& path, GitFileStatus status, bool staged) {
  GitChangedFile f;
  f.id = QUuid::createUuid();
  f.path = path;
  f.status = status;
  f.isStaged = staged;
  return f;
}

// Uses the hash as the id too. The head flag is what makes graphRows() put a branch badge on the
// commit's row.
GitCommit commitOf(const QString& hash, const QString& message, bool head = false) {
  GitCommit c;
  c.id = c.hash = hash;
  c.message = message;
  c.author = QStringLiteral("Анна");
  c.date = QStringLiteral("2 hours ago");
  c.isHead = head;
  return c;
}

// The rows as "kind:title" words, with marks: "*" current, "+" staged,
// "v" open, "#n" a badge count, "[b]" a branch badge.
QStringList describe(const QList<gitrows::Row>& rows) {
  QStringList out;
  for (const gitrows::Row& r : rows) {
    QString s = QString::number(static_cast<int>(r.kind)) + QLatin1Char(':') + r.title;
    if (r.current) s += QLatin1Char('*');
    if (r.staged) s += QLatin1Char('+');
    if (r.expanded) s += QLatin1Char('v');
    // A negative count means no badge, while 0 is a real badge and prints as "#0".
    if (r.count >= 0) s += QLatin1Char('#') + QString::number(r.count);
    // Tested by the flag and not by the text, so an empty badge prints as "[]" and can be told
    // from a missing one.
    if (r.hasBadge) s += QStringLiteral("[") + r.badge + QLatin1Char(']');
    out << s;
  }
  return out;
}

// Gives the numeric prefix that describe() writes, so the expected lists name kinds instead of
// repeating enum values.
QString k(gitrows::RowKind kind) { return QString::number(static_cast<int>(kind)); }

// Returns null when no row has the key, which the tests also use to check that a row is absent.
// They look a row up again after a refresh instead of keeping the pointer.
const gitrows::Row* rowOf(GitPanelViewModel& vm, const QString& key) { return vm.rows()->find(key); }

// Turns the event loop until the service exists and has finished refreshing. It returns at once if
// no refresh has begun, so call it after the step that starts one. A failed QVERIFY leaves only
// this helper: the failure is recorded, but the calling test goes on.
void settle(GitPanelViewModel& vm) {
  QVERIFY(zorva::test::spinUntil([&] { return vm.service() && !vm.service()->isRefreshing(); }, 20000));
}

}  // namespace

// Private slots are the tests, and a slot ending in _data supplies the rows for its namesake. The
// first groups call the row helpers directly; the later ones drive a GitPanelViewModel over
// sandbox repositories and read its rows by key.
class TestGitPanel : public QObject {
  Q_OBJECT
 private:
  GitSandbox* sandbox_ = nullptr;
  // Links the panel asked to open, in order; nothing reaches a real browser.
  QList<QUrl> opened_;

  // Sets the folder but does not call appear(), so the panel has no service yet and each test
  // decides when the first refresh starts. The link callback captures this, so the panel must not
  // outlive the fixture.
  std::unique_ptr<GitPanelViewModel> panel(const QString& folder) {
    GitPanelViewModel::Dependencies deps;
    deps.openLink = [this](const QUrl& url) { opened_ << url; };
    auto vm = std::make_unique<GitPanelViewModel>(std::move(deps));
    vm->setWorkingDirectory(folder);
    return vm;
  }

 private Q_SLOTS:
  void init() {
    sandbox_ = new GitSandbox();
    // The fixture object is shared by the tests, so links from an earlier test or data row would
    // otherwise be counted again.
    opened_.clear();
  }
  void cleanup() {
    delete sandbox_;
    // Leaves no dangling pointer between two tests; init() sets it anew.
    sandbox_ = nullptr;
  }

  // ---- row helpers ---------------------------------------------------------

  void fileIcons_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("icon");
    // The extension is compared without regard to case, here and in the SVG row.
    QTest::newRow("upper-case swift") << "Sources/App.SWIFT" << "swift";
    QTest::newRow("tsx") << "web/page.tsx" << "t.square";
    QTest::newRow("jsx") << "a.jsx" << "j.square";
    QTest::newRow("html") << "index.html" << "chevron.left.forwardslash.chevron.right";
    QTest::newRow("scss") << "s.scss" << "paintbrush";
    QTest::newRow("json") << "package.json" << "curlybraces";
    QTest::newRow("markdown") << "README.md" << "doc.text";
    QTest::newRow("python") << "x.py" << "p.square";
    QTest::newRow("yaml") << "ci.yaml" << "list.bullet.indent";
    QTest::newRow("svg any case") << "logo.SVG" << "photo";
    QTest::newRow("no extension") << "Makefile" << "doc";
    // The extension is what follows the last dot: "gz" has no icon of its own, so the general
    // "doc" is used.
    QTest::newRow("last extension only") << "archive.tar.gz" << "doc";
    // The dot belongs to the folder. Searching the whole path for the last dot would take
    // "2/notes" as the extension.
    QTest::newRow("dot in folder only") << "v1.2/notes" << "doc";
    // A leading dot makes a hidden name and not an extension, so this gets "doc" where
    // package.json gets "curlybraces".
    QTest::newRow("hidden file") << ".json" << "doc";
  }
  void fileIcons() {
    QFETCH(QString, path);
    QFETCH(QString, icon);
    QCOMPARE(gitrows::fileIcon(path), icon);
  }

  void statusLettersAndColours_data() {
    QTest::addColumn<GitFileStatus>("status");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("modified") << GitFileStatus::modified << "M" << QColor(245, 158, 11);
    QTest::newRow("added") << GitFileStatus::added << "A" << QColor(34, 197, 94);
    QTest::newRow("deleted") << GitFileStatus::deleted << "D" << QColor(239, 68, 68);
    QTest::newRow("renamed") << GitFileStatus::renamed << "R" << QColor(59, 130, 246);
    QTest::newRow("untracked") << GitFileStatus::untracked << "U" << QColor(107, 114, 128);
    // Conflicts have their own red, slightly different from the one for deleted files, and a mark
    // instead of a letter.
    QTest::newRow("conflicted") << GitFileStatus::conflicted << "!" << QColor(220, 38, 38);
  }
  void statusLettersAndColours() {
    QFETCH(GitFileStatus, status);
    QFETCH(QString, letter);
    QFETCH(QColor, colour);
    QCOMPARE(gitrows::statusLetter(status), letter);
    QCOMPARE(gitrows::statusColor(status), colour);
  }

  void dotColours_data() {
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QColor>("colour");
    // The sum is of character codes: 97+98+99 for "abc" and 49+50+51+52 for "1234" make 294+202 =
    // 496.
    QTest::newRow("sum 496: pink") << "abc1234" << QColor(236, 72, 153);
    // Seven times 48, the code of "0", is 336. The next row raises one digit by one, and 337
    // already falls on another colour.
    QTest::newRow("sum 336: blue") << "0000000" << QColor(59, 130, 246);
    QTest::newRow("sum 337: green") << "0000001" << QColor(34, 197, 94);
    // An empty hash sums to 0 and must still give a colour; it shares blue with 336.
    QTest::newRow("empty: blue") << "" << QColor(59, 130, 246);
  }
  void dotColours() {
    QFETCH(QString, hash);
    QFETCH(QColor, colour);
    QCOMPARE(gitrows::dotColor(hash), colour);
  }

  void detailLines_data() {
    // An entry is a status and a path with a tab between them, as git's name-status listing prints
    // it.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("added in a folder") << "A\tsrc/new.c" << "A" << "new.c" << "src" << QColor(34, 197, 94);
    // A path without a slash gives an empty folder and not ".".
    QTest::newRow("deleted at the top") << "D\told.txt" << "D" << "old.txt" << "" << QColor(239, 68, 68);
    QTest::newRow("modified") << "M\ta/b/c.h" << "M" << "c.h" << "a/b" << QColor(245, 158, 11);
    // Amber is the colour for modified files and also the fallback for a status that has no colour
    // of its own.
    QTest::newRow("type change is amber") << "T\tx" << "T" << "x" << "" << QColor(245, 158, 11);
    // Without a tab the whole entry serves as both status and name, so malformed input still shows
    // something.
    QTest::newRow("no tab") << "weird" << "weird" << "weird" << "" << QColor(245, 158, 11);
    // The entry has three fields, and the second one, the old path, is shown. The status "R100" is
    // kept whole, and it gets the amber fallback instead of the blue that statusColor() gives to a
    // rename.
    QTest::newRow("rename keeps the old path") << "R100\tподпапка/старое.txt\tновое.txt" << "R100"
                                               << "старое.txt" << "подпапка" << QColor(245, 158, 11);
  }
  void detailLines() {
    QFETCH(QString, entry);
    QFETCH(QString, status);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QColor, colour);
    const gitrows::DetailLine line = gitrows::detailLine(entry);
    QCOMPARE(line.status, status);
    QCOMPARE(line.name, name);
    QCOMPARE(line.folder, folder);
    QCOMPARE(line.color, colour);
  }

  void initOfferedOnlyBelowHome_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a project in home") << "/home/anna/proj" << true;
    QTest::newRow("home itself") << "/home/anna" << false;
    // The path has to be normalised before it is compared: this form and the dot-dot form below
    // both name home itself.
    QTest::newRow("home with a trailing slash") << "/home/anna/" << false;
    QTest::newRow("home by a dot-dot") << "/home/anna/proj/.." << false;
    // Folders above home are refused as well, since a repository there would take in home with
    // everything in it.
    QTest::newRow("above home") << "/home" << false;
    QTest::newRow("the root") << "/" << false;
    // Shares the characters "/home/anna" but is a different folder, so a bare string prefix is not
    // enough; the comparison must end at a path separator.
    QTest::newRow("a neighbour sharing the prefix") << "/home/anna2" << true;
    QTest::newRow("elsewhere") << "/srv/code" << true;
    QTest::newRow("no folder") << "" << false;
  }
  void initOfferedOnlyBelowHome() {
    QFETCH(QString, folder);
    QFETCH(bool, offered);
    // Home is passed as an argument, so the result does not depend on the account that runs the
    // tests.
    QCOMPARE(gitrows::mayInitRepoIn(folder, QStringLiteral("/home/anna")), offered);
  }

  void branchNamesAndLinks() {
    QCOMPARE(gitrows::localNameOfRemote(QStringLiteral("origin/feature/x")), QStringLiteral("feature/x"));
    // Only the leading "origin/" goes.
    QCOMPARE(gitrows::localNameOfRemote(QStringLiteral("origin/feature/origin/x")),
             QStringLiteral("feature/origin/x"));
    // A remote with another name keeps its prefix.
    QCOMPARE(gitrows::localNameOfRemote(QStringLiteral("upstream/main")), QStringLiteral("upstream/main"));
    // The two flags are "current" and "remote". Git lists a detached HEAD among the branches, but
    // there is no branch of that name to switch to.
    QVERIFY(!gitrows::isSwitchable({QStringLiteral("(HEAD detached at 1a2b3c4)"), true, false}));
    QVERIFY(!gitrows::isSwitchable({QStringLiteral("origin/HEAD"), false, true}));
    QVERIFY(gitrows::isSwitchable({QStringLiteral("origin/main"), false, true}));
    // Starts with HEAD but is an ordinary branch name, so the check must not be a plain prefix
    // test.
    QVERIFY(gitrows::isSwitchable({QStringLiteral("HEADless"), false, false}));

    QVERIFY(gitrows::isWebLink(QUrl(QStringLiteral("https://github.com/a/b"))));
    QVERIFY(gitrows::isWebLink(QUrl(QStringLiteral("http://gitlab.local/a/b"))));
    // Schemes other than http and https are refused, even when the host is one that also has web
    // pages.
    QVERIFY(!gitrows::isWebLink(QUrl(QStringLiteral("ssh://git@github.com/a/b"))));
    QVERIFY(!gitrows::isWebLink(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(!gitrows::isWebLink(QUrl(QStringLiteral("javascript:alert(1)"))));
    QVERIFY(!gitrows::isWebLink(QUrl(QStringLiteral("https:///nohost"))));
  }

  // ---- sections ------------------------------------------------------------

  void sections_data() {
    QTest::addColumn<QList<gitrows::Row>>("rows");
    QTest::addColumn<QStringList>("expected");
    using gitrows::RowKind;
    const QList<GitChangedFile> files{changed(QStringLiteral("src/app/main.c"), GitFileStatus::modified, true),
                                      changed(QStringLiteral("README.md"), GitFileStatus::untracked, false)};
    // Three states built on one another: open without the input, open with it, and closed while
    // the input flag is still set.
    gitrows::Sections open;
    open.branchesExpanded = true;
    gitrows::Sections withInput = open;
    withInput.showNewBranchInput = true;
    gitrows::Sections closedWithInput = withInput;
    closedWithInput.branchesExpanded = false;

    // With no files commitBoxRows() returns no row at all, and the header has no "#0". The section
    // itself stays, with a line saying that it is empty.
    QTest::newRow("no changes: no commit box, no badge")
        << gitrows::commitBoxRows({}) + gitrows::changesRows({}, true)
        << QStringList{k(RowKind::changesHeader) + ":CHANGESv", k(RowKind::emptyText) + ":Нет изменений"};
    // The title is the last part of the path, so src/app/main.c shows as main.c. The given order
    // is kept: the rows are not sorted by name or by staging.
    QTest::newRow("changes listed in git's order")
        << gitrows::commitBoxRows(files) + gitrows::changesRows(files, true)
        << QStringList{k(RowKind::commitBox) + ":", k(RowKind::changesHeader) + ":CHANGESv#2",
                       k(RowKind::file) + ":main.c+", k(RowKind::file) + ":README.md"};
    // Closing drops the file rows but not the count, which covers staged and unstaged files
    // together: 1+1 = 2.
    QTest::newRow("closed changes count all files") << gitrows::changesRows(files, false)
                                                    << QStringList{k(RowKind::changesHeader) + ":CHANGES#2"};
    QTest::newRow("no branches at all")
        << gitrows::branchesRows({}, {}, open)
        << QStringList{k(RowKind::branchesHeader) + ":BRANCHESv", k(RowKind::emptyText) + ":Нет веток"};
    // The badge counts local branches, so one remote branch gives "#0". That differs from the row
    // above, where the list is empty and no badge is shown.
    QTest::newRow("only remote branches: badge 0")
        << gitrows::branchesRows({{QStringLiteral("origin/main"), false, true}}, {}, open)
        << QStringList{k(RowKind::branchesHeader) + ":BRANCHESv#0", k(RowKind::emptyText) + ":Нет веток",
                       k(RowKind::remoteCaption) + ":Remote", k(RowKind::branch) + ":origin/main"};
    // Four entries come in and two remain. The badge says 1 because only main is both local and a
    // branch; it has no "*" because the branch name passed in is empty.
    QTest::newRow("detached head and the remote's HEAD are no branches")
        << gitrows::branchesRows({{QStringLiteral("(HEAD detached at 1a2b3c4)"), true, false},
                                  {QStringLiteral("main"), false, false},
                                  {QStringLiteral("origin/HEAD"), false, true},
                                  {QStringLiteral("origin/main"), false, true}},
                                 {}, open)
        << QStringList{k(RowKind::branchesHeader) + ":BRANCHESv#1", k(RowKind::branch) + ":main",
                       k(RowKind::remoteCaption) + ":Remote", k(RowKind::branch) + ":origin/main"};
    // The entry "origin" is marked as local, yet it names the remote of origin/main; counted as a
    // branch it would make the badge 2.
    QTest::newRow("newer git's bare remote name is no branch")
        << gitrows::branchesRows({{QStringLiteral("main"), true, false},
                                  {QStringLiteral("origin"), false, false},
                                  {QStringLiteral("origin/main"), false, true}},
                                 QStringLiteral("main"), open)
        << QStringList{k(RowKind::branchesHeader) + ":BRANCHESv#1", k(RowKind::branch) + ":main*",
                       k(RowKind::remoteCaption) + ":Remote", k(RowKind::branch) + ":origin/main"};
    // The two sources disagree here: the list flags dev as current, but the name passed in is
    // main, and the name wins.
    QTest::newRow("new-branch row first; current by the panel's branch")
        << gitrows::branchesRows({{QStringLiteral("dev"), true, false}, {QStringLiteral("main"), false, false}},
                                 QStringLiteral("main"), withInput)
        << QStringList{k(RowKind::branchesHeader) + ":BRANCHESv#2", k(RowKind::newBranch) + ":",
                       k(RowKind::branch) + ":dev", k(RowKind::branch) + ":main*"};
    // The input flag is set but no newBranch row appears, because a closed section shows its
    // header alone.
    QTest::newRow("closed branches") << gitrows::branchesRows({{QStringLiteral("main"), true, false}},
                                                              QStringLiteral("main"), closedWithInput)
                                     << QStringList{k(RowKind::branchesHeader) + ":BRANCHES#1"};
    QTest::newRow("no commits") << gitrows::graphRows({}, {}, true, {}, false)
                                << QStringList{k(RowKind::graphHeader) + ":GRAPHv",
                                               k(RowKind::emptyText) + ":Нет коммитов"};
    // The empty branch name still yields a badge on the HEAD commit, so the "[]" after "one" marks
    // where HEAD is. The commit "two" is not HEAD and has none.
    QTest::newRow("detached head's badge is empty, not absent")
        << gitrows::graphRows({commitOf(QStringLiteral("bbb2222"), QStringLiteral("two")),
                               commitOf(QStringLiteral("aaa1111"), QStringLiteral("one"), true)},
                              {}, true, {}, false)
        << QStringList{k(RowKind::graphHeader) + ":GRAPHv", k(RowKind::commit) + ":two",
                       k(RowKind::commit) + ":one[]"};
  }
  void sections() {
    QFETCH(QList<gitrows::Row>, rows);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(rows), expected);
  }

  // rows[0] is the section header in these lists, so commit n of the input is found at rows[n+1].
  void graphRowsTrackAndDetails() {
    const QList<GitCommit> one{commitOf(QStringLiteral("abc1234"), QStringLiteral("only"), true)};
    auto rows = gitrows::graphRows(one, QStringLiteral("main"), true, {}, true);
    // A lone commit is both ends of the track, so no line should run above or below its dot.
    QVERIFY(rows[1].first && rows[1].last);
    QCOMPARE(rows[1].badge, QStringLiteral("main"));
    QVERIFY(rows[1].hasWebLink);
    // The hash "abc1234" sums to 496, the pink case of dotColours_data().
    QCOMPARE(rows[1].color, QColor(236, 72, 153));

    const QList<GitCommit> three{commitOf(QStringLiteral("c3"), QStringLiteral("c")),
                                 commitOf(QStringLiteral("b2"), QStringLiteral("b")),
                                 commitOf(QStringLiteral("a1"), QStringLiteral("a"))};
    QHash<QString, gitrows::CommitState> states;
    // A state is the expanded flag followed by the raw detail lines, keyed by the commit's hash.
    // The other two commits have no entry and count as closed.
    states.insert(QStringLiteral("b2"), {true, {QStringLiteral("A\tsrc/new.c")}});
    rows = gitrows::graphRows(three, {}, true, states, false);
    QVERIFY(rows[1].first && !rows[1].last);
    QVERIFY(!rows[2].first && !rows[2].last && rows[2].expanded);
    QVERIFY(!rows[3].first && rows[3].last);
    QCOMPARE(rows[2].details.size(), 1);
    // The row carries details as variant maps made from detailLine(), so the name arrives already
    // split from its folder.
    QCOMPARE(rows[2].details[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("new.c"));
  }

  // A section is replaced by key: one changed file is one changed row.
  void rowsModelChangesOnlyWhatChanged() {
    GitPanelRowsModel model;
    // Watches the model's signals for the whole test and reports a QtTest failure if they
    // contradict its contents, for example a row count that changes without an insertion.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<GitChangedFile> files;
    for (int i = 0; i < 50; ++i)
      files << changed(QStringLiteral("f%1.txt").arg(i), GitFileStatus::modified, false);
    model.setSection(GitPanelRowsModel::Section::changes, gitrows::changesRows(files, true));
    model.setSection(GitPanelRowsModel::Section::github, gitrows::githubRows());
    // One header, 50 files and one row for the github section: 1+50+1 = 52.
    QCOMPARE(model.count(), 52);

    // The spies are made after the first fill, so its insertions are not counted below.
    QSignalSpy changedRows(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    files[20].isStaged = true;
    model.setSection(GitPanelRowsModel::Section::changes, gitrows::changesRows(files, true));
    QCOMPARE(changedRows.size(), 1);
    // File 20 sits at row 21, since the header takes row 0. The header is not reported as changed
    // because its count is still 50.
    QCOMPARE(changedRows[0][0].toModelIndex().row(), 21);
    QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);

    // A new file in the middle: one insertion, the rest stays.
    files.insert(10, changed(QStringLiteral("new.txt"), GitFileStatus::untracked, false));
    model.setSection(GitPanelRowsModel::Section::changes, gitrows::changesRows(files, true));
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries parent, first and last, so argument 1 is the first new row.
    QCOMPARE(inserted[0][1].toInt(), 11);
    QCOMPARE(removed.size(), 0);
    // The sections behind keep their place.
    QCOMPARE(model.rows().last().kind, gitrows::RowKind::github);

    // Another section before it moves it along.
    model.setSection(GitPanelRowsModel::Section::commitBox, gitrows::commitBoxRows(files));
    QCOMPARE(model.rows().first().kind, gitrows::RowKind::commitBox);
    // The commit box takes row 0 and the header row 1, so file 10 is now at 2+10 = 12.
    QCOMPARE(model.indexOf(QStringLiteral("file:new.txt")), 12);
  }

  // ---- refresh rules ---------------------------------------------------------

  void refreshRules() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("one"));
    const QString other = sandbox_->repoWithCommit(QStringLiteral("two"));
    auto vm = panel(repo);
    // Creating the panel and giving it a folder is not enough; the service appears with the first
    // appear().
    QVERIFY(!vm->service());
    // Inputs before the panel shows refresh nothing.
    vm->setToolCallCount(1);
    QVERIFY(!vm->service());
    vm->appear();
    // Checked before the event loop turns again, so the refresh has to be under way by the time
    // appear() returns.
    QVERIFY(vm->service()->isRefreshing());
    QCOMPARE(vm->service()->workingDirectory(), repo);
    settle(*vm);

    // One refresh per change of the count; the same count none.
    vm->setToolCallCount(2);
    QVERIFY(vm->service()->isRefreshing());
    settle(*vm);
    vm->setToolCallCount(2);
    QVERIFY(!vm->service()->isRefreshing());

    // A refresh that finds what the rows show already touches no row.
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "edited\n");
    // Brings the edited file into the rows first. Without this step the refresh below would
    // rightly add a row, and the test could not show that an unchanged state touches nothing.
    vm->refresh();
    settle(*vm);
    QSignalSpy touched(vm->rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy added(vm->rows(), &QAbstractItemModel::rowsInserted);
    vm->setToolCallCount(3);
    settle(*vm);
    // dataChanged and rowsInserted are added up, so a rebuild of equal rows would show here.
    QCOMPARE(touched.size() + added.size(), 0);
    // One more change is one more row.
    GitSandbox::write(repo + QStringLiteral("/b.txt"), "new\n");
    // The value has to differ from the last one, 3, or no refresh would start and b.txt would not
    // be seen.
    vm->setToolCallCount(4);
    settle(*vm);
    // The header's count grows too, but that is a change of an existing row and not an insertion.
    QCOMPARE(added.size(), 1);

    // A folder: only when present and different.
    vm->setWorkingDirectory(QString());
    // An empty folder is ignored: the panel keeps the repository it had instead of losing its
    // service.
    QVERIFY(!vm->service()->isRefreshing());
    QCOMPARE(vm->service()->workingDirectory(), repo);
    vm->setWorkingDirectory(repo);
    QVERIFY(!vm->service()->isRefreshing());
    vm->setWorkingDirectory(other);
    QVERIFY(vm->service()->isRefreshing());
    QCOMPARE(vm->service()->workingDirectory(), other);
    settle(*vm);

    // Away from the screen nothing refreshes; coming back takes up the folder.
    vm->setCommitMessage(QStringLiteral("кept"));
    vm->disappear();
    // The count does change here, from 4 to 3, so it is being off screen that stops the refresh.
    vm->setToolCallCount(3);
    vm->setWorkingDirectory(repo);
    QVERIFY(!vm->service()->isRefreshing());
    // The service stays on the old folder while hidden; the new one is remembered and applied by
    // the appear() below.
    QCOMPARE(vm->service()->workingDirectory(), other);
    vm->appear();
    QVERIFY(vm->service()->isRefreshing());
    QCOMPARE(vm->service()->workingDirectory(), repo);
    settle(*vm);
    // The typed message belongs to the panel and not to the folder, so it outlives both hiding and
    // the change of repository.
    QCOMPARE(vm->commitMessage(), QStringLiteral("кept"));
  }

  // ---- against real repositories ---------------------------------------------

  void rowsOfARealRepository() {
    // Spaces and Cyrillic letters in the folder and file names check that paths reach git and come
    // back unquoted and undamaged.
    const QString repo = sandbox_->folder(QStringLiteral("проект с пробелами"));
    auto git = [&](QStringList args) { return GitSandbox::git(repo, args); };
    git({QStringLiteral("init"), QStringLiteral("-q")});
    GitSandbox::write(repo + QStringLiteral("/старое имя.txt"), "rename me\nwith lines\nenough lines\n");
    GitSandbox::write(repo + QStringLiteral("/c.txt"), "base\n");
    git({QStringLiteral("add"), QStringLiteral(".")});
    git({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
    GitSandbox::divergeOn(repo, QStringLiteral("c.txt"));
    // Stops with a conflict in c.txt and leaves the merge unfinished on purpose; the status below
    // is read in that state.
    git({QStringLiteral("merge"), QStringLiteral("other")});
    QDir().mkpath(repo + QStringLiteral("/docs"));
    GitSandbox::write(repo + QStringLiteral("/docs/keep.txt"), "k\n");
    // The folder needs to exist for git mv, which does not create it. This file is also one of the
    // five changes counted below.
    git({QStringLiteral("add"), QStringLiteral("docs/keep.txt")});
    git({QStringLiteral("mv"), QStringLiteral("старое имя.txt"), QStringLiteral("docs/новое имя.md")});
    GitSandbox::write(repo + QStringLiteral("/с пробелом.json"), "{}\n");
    GitSandbox::write(repo + QStringLiteral("/новая папка/внутри.txt"), "x\n");

    auto vm = panel(repo);
    vm->appear();
    settle(*vm);
    QVERIFY(vm->isRepo());
    QCOMPARE(vm->branchText(), QStringLiteral("main"));
    const gitrows::Row* conflict = rowOf(*vm, QStringLiteral("file:c.txt"));
    QVERIFY(conflict);
    QCOMPARE(conflict->letter, QStringLiteral("!"));
    // A conflicted file counts as staged in its row.
    QVERIFY(conflict->staged);
    const gitrows::Row* renamed = rowOf(*vm, QStringLiteral("file:docs/новое имя.md"));
    QVERIFY(renamed);
    // The row of a rename goes by the new path: the name is the title, and the folder with its
    // slash is the detail.
    QCOMPARE(renamed->title, QStringLiteral("новое имя.md"));
    QCOMPARE(renamed->detail, QStringLiteral("docs/"));
    QCOMPARE(renamed->letter, QStringLiteral("R"));
    QCOMPARE(renamed->icon, QStringLiteral("doc.text"));
    const gitrows::Row* untracked = rowOf(*vm, QStringLiteral("file:с пробелом.json"));
    QVERIFY(untracked);
    QCOMPARE(untracked->letter, QStringLiteral("U"));
    QVERIFY(!untracked->staged);
    QCOMPARE(untracked->icon, QStringLiteral("curlybraces"));
    // A folder of untracked files is one row named by the folder.
    const gitrows::Row* folder = rowOf(*vm, QStringLiteral("file:новая папка/"));
    QVERIFY(folder);
    QCOMPARE(folder->title, QStringLiteral("новая папка/"));
    QCOMPARE(folder->detail, QString());
    QCOMPARE(folder->icon, QStringLiteral("folder"));
    // The five are c.txt, docs/keep.txt, the rename, the untracked JSON file and the untracked
    // folder. The rename counts once, although it has two paths.
    QCOMPARE(vm->rows()->find(QStringLiteral("changes"))->count, 5);
    QVERIFY(vm->rows()->find(QStringLiteral("commitBox")));

    // The stage control stages and unstages the file the row shows.
    zorva::test::wait(vm->toggleStage(QStringLiteral("file:с пробелом.json")));
    settle(*vm);
    QVERIFY(rowOf(*vm, QStringLiteral("file:с пробелом.json"))->staged);
    // The same file was "U" before: once in the index, git reports it as added.
    QCOMPARE(rowOf(*vm, QStringLiteral("file:с пробелом.json"))->letter, QStringLiteral("A"));
    zorva::test::wait(vm->toggleStage(QStringLiteral("file:с пробелом.json")));
    settle(*vm);
    QVERIFY(!rowOf(*vm, QStringLiteral("file:с пробелом.json"))->staged);
    // A rename unstaged falls apart into its two sides; staging both gives it back.
    zorva::test::wait(vm->toggleStage(QStringLiteral("file:docs/новое имя.md")));
    settle(*vm);
    QCOMPARE(rowOf(*vm, QStringLiteral("file:docs/новое имя.md"))->letter, QStringLiteral("U"));
    QCOMPARE(rowOf(*vm, QStringLiteral("file:старое имя.txt"))->letter, QStringLiteral("D"));
    // Unstaging the new name leaves the old one as a deletion in the working tree, so it is not
    // staged either.
    QVERIFY(!rowOf(*vm, QStringLiteral("file:старое имя.txt"))->staged);
    zorva::test::wait(vm->toggleStage(QStringLiteral("file:docs/новое имя.md")));
    zorva::test::wait(vm->toggleStage(QStringLiteral("file:старое имя.txt")));
    settle(*vm);
    QCOMPARE(rowOf(*vm, QStringLiteral("file:docs/новое имя.md"))->letter, QStringLiteral("R"));
    // With both sides in the index git pairs them up again, and the separate row for the old name
    // goes away.
    QVERIFY(!rowOf(*vm, QStringLiteral("file:старое имя.txt")));

    // Branches: open the section and see both, main current.
    vm->toggleBranches();
    // Branch rows exist only while the section is open, so the toggle must come before these
    // lookups.
    QVERIFY(rowOf(*vm, QStringLiteral("branch:main"))->current);
    QVERIFY(!rowOf(*vm, QStringLiteral("branch:other"))->current);
  }

  void everyConflictFormIsConflicted_data() {
    QTest::addColumn<QString>("record");
    // The codes are git's two-letter marks for unmerged paths. AA and DD contain no U, so looking
    // for that letter alone would miss them.
    for (const char* xy : {"UU", "AA", "DD", "AU", "UA", "DU", "UD"}) QTest::newRow(xy) << QString::fromLatin1(xy);
  }
  void everyConflictFormIsConflicted() {
    QFETCH(QString, record);
    // Builds one record as git status prints it with -z: two letters, a space, the path and a
    // closing NUL.
    const auto files = GitService::parseStatus(record + QStringLiteral(" both.txt") + QChar(0));
    QCOMPARE(files.size(), 1);
    const auto rows = gitrows::changesRows(files, true);
    // Row 0 is the header, so the file is at row 1.
    QCOMPARE(rows[1].letter, QStringLiteral("!"));
  }

  void detachedHeadAndSymlinkedFolder() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("real"));
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "two\n");
    GitSandbox::git(repo, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("second")});
    // Puts HEAD on the commit "first" while main stays on "second", so HEAD is on no branch.
    GitSandbox::git(repo, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach"),
                           QStringLiteral("HEAD~1")});
    const QString link = sandbox_->root() + QStringLiteral("/ссылка");
    QVERIFY(QFile::link(repo, link));
    auto vm = panel(link);
    vm->appear();
    settle(*vm);
    // Reached through a link, still a repository (never offered "git init").
    QVERIFY(vm->isRepo());
    // A dash stands for the missing branch name in the panel's header, while the badge in the
    // graph stays empty.
    QCOMPARE(vm->branchText(), QStringLiteral("—"));
    vm->toggleBranches();
    QStringList names;
    for (const gitrows::Row& r : vm->rows()->rows())
      if (r.kind == gitrows::RowKind::branch) names << r.title;
    // Git also lists the detached HEAD itself here; it must not turn up as a branch row.
    QCOMPARE(names, QStringList{QStringLiteral("main")});
    // The HEAD commit's badge shows the empty branch.
    const gitrows::Row* head = nullptr;
    // Only the HEAD commit has a badge, so the flag is enough to find it.
    for (const gitrows::Row& r : vm->rows()->rows())
      if (r.kind == gitrows::RowKind::commit && r.hasBadge) head = &r;
    QVERIFY(head && head->badge.isEmpty() && head->title == QStringLiteral("first"));
  }

  void commitKeepsTheMessageOnFailure() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("commit"));
    auto vm = panel(repo);
    vm->appear();
    settle(*vm);
    // Only spaces: nothing happens.
    vm->setCommitMessage(QStringLiteral("  \n "));
    QVERIFY(!vm->hasMessage());
    // Returns without running into an error, although there is neither a message nor a change to
    // commit.
    zorva::test::wait(vm->commit());
    QVERIFY(!vm->hasError());

    // Nothing to commit: git refuses, the message stays, the error shows.
    vm->setCommitMessage(QStringLiteral("  fix: keep me  "));
    zorva::test::wait(vm->commit());
    QVERIFY(vm->hasError());
    QVERIFY2(!vm->errorText().isEmpty(), qPrintable(vm->errorText()));
    // Compared with its outer spaces, so a failed commit must not even trim what was typed.
    QCOMPARE(vm->commitMessage(), QStringLiteral("  fix: keep me  "));
    vm->dismissError();
    QVERIFY(!vm->hasError());

    // With a change, the commit goes in with the message as typed and the field empties.
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "changed\n");
    vm->refresh();
    settle(*vm);
    // The test does not stage a.txt, so the commit can succeed only if unstaged changes are taken
    // in too.
    zorva::test::wait(vm->commit());
    QVERIFY(!vm->hasError());
    QCOMPARE(vm->commitMessage(), QString());
    // Git's own cleanup drops the trailing spaces but keeps the leading ones, which shows that the
    // panel passed the text on untrimmed. One newline ends the message and the other comes from
    // git log.
    QCOMPARE(GitSandbox::git(repo, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}),
             QStringLiteral("  fix: keep me\n\n"));
    settle(*vm);
    // The tree is clean after the commit, and without changes there is no commit box.
    QVERIFY(!vm->rows()->find(QStringLiteral("commitBox")));
  }

  // «Новая ветка» (+) on the branches' header shows its input where it can
  // be seen: a collapsed section opens with it; an open one toggles it.
  void newBranchOpensItsSection_data() {
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("inputShown");
    QTest::addColumn<bool>("inputAfter");
    QTest::newRow("collapsed") << false << false << true;
    // The input flag is still set from before the section was closed. A plain toggle would clear
    // it and open a section without the input, so this case must keep it set.
    QTest::newRow("collapsed after the input was shown") << false << true << true;
    QTest::newRow("open") << true << false << true;
    QTest::newRow("open with the input") << true << true << false;
  }
  void newBranchOpensItsSection() {
    QFETCH(bool, expanded);
    QFETCH(bool, inputShown);
    QFETCH(bool, inputAfter);
    auto vm = panel(sandbox_->repoWithCommit(QStringLiteral("branches")));
    vm->appear();
    settle(*vm);
    // The section starts closed, which is what the setup below builds on.
    QVERIFY(!rowOf(*vm, QStringLiteral("branches"))->expanded);
    // Opens the section before showing the input, and closes it again if the row asks for that.
    // Calling toggleNewBranchInput() on the closed section would use the very behaviour under test
    // as its setup.
    if (inputShown) {
      vm->toggleBranches();
      vm->toggleNewBranchInput();
      QVERIFY(rowOf(*vm, QStringLiteral("newBranch")));
      if (!expanded) vm->toggleBranches();
    } else if (expanded) {
      vm->toggleBranches();
    }
    // Confirms that the setup reached the state the data row describes.
    QCOMPARE(rowOf(*vm, QStringLiteral("branches"))->expanded, expanded);
    vm->toggleNewBranchInput();
    QVERIFY(rowOf(*vm, QStringLiteral("branches"))->expanded);
    QCOMPARE(vm->showNewBranchInput(), inputAfter);
    // The flag and the row must agree, since the flag can be set while a closed section hides the
    // row.
    QCOMPARE(rowOf(*vm, QStringLiteral("newBranch")) != nullptr, inputAfter);
  }

  void pullPushAndBranchErrors() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("alone"));
    auto vm = panel(repo);
    vm->appear();
    settle(*vm);
    QSignalSpy errors(vm.get(), &GitPanelViewModel::errorChanged);
    zorva::test::wait(vm->pull());
    QVERIFY(vm->hasError());
    // The loading mark must be cleared after a failure too, or the panel would seem busy for good.
    QVERIFY(!vm->isLoading());
    const QString pullError = vm->errorText();
    zorva::test::wait(vm->push());
    QVERIFY(vm->hasError());
    // Push may fail with the same words as pull; in that case a second errorChanged shows that the
    // error was reported anew.
    QVERIFY(vm->errorText() != pullError || errors.size() == 2);
    vm->dismissError();

    // A refused name keeps the row open with the text.
    vm->toggleBranches();
    vm->toggleNewBranchInput();
    // Git reads a leading dash as an option, so such a name must be refused.
    vm->setNewBranchName(QStringLiteral("-bad"));
    zorva::test::wait(vm->confirmNewBranch());
    QCOMPARE(vm->errorText(), QStringLiteral("Недопустимое имя ветки"));
    QVERIFY(vm->showNewBranchInput());
    QCOMPARE(vm->newBranchName(), QStringLiteral("-bad"));
    vm->dismissError();
    // Spaces only: nothing, the row stays.
    vm->setNewBranchName(QStringLiteral("   "));
    zorva::test::wait(vm->confirmNewBranch());
    // Blank input is neither an error nor a cancel: the row stays open for a real name.
    QVERIFY(!vm->hasError() && vm->showNewBranchInput());
    // A good name, trimmed, switches to it and closes the row.
    vm->setNewBranchName(QStringLiteral("  feature/x \n"));
    zorva::test::wait(vm->confirmNewBranch());
    QVERIFY(!vm->hasError());
    QVERIFY(!vm->showNewBranchInput());
    QCOMPARE(vm->newBranchName(), QString());
    settle(*vm);
    // Read after the refresh, so the name comes from the repository and not from the input field.
    QCOMPARE(vm->branchText(), QStringLiteral("feature/x"));
    QVERIFY(!rowOf(*vm, QStringLiteral("newBranch")));

    // Hiding with "plus" keeps the text; cancel clears it.
    vm->toggleNewBranchInput();
    vm->setNewBranchName(QStringLiteral("keep"));
    // Two toggles in a row: the first hides the input, the second shows it again with the text
    // still there.
    vm->toggleNewBranchInput();
    vm->toggleNewBranchInput();
    QCOMPARE(vm->newBranchName(), QStringLiteral("keep"));
    vm->cancelNewBranch();
    QCOMPARE(vm->newBranchName(), QString());

    // Deleting an unmerged branch: git's refusal.
    GitSandbox::write(repo + QStringLiteral("/b.txt"), "b\n");
    GitSandbox::git(repo, {QStringLiteral("add"), QStringLiteral("b.txt")});
    GitSandbox::git(repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("on x")});
    // The second argument says whether the branch is a remote one. Leaving feature/x is necessary,
    // as git does not delete the branch that is checked out.
    zorva::test::wait(vm->checkoutBranch(QStringLiteral("main"), false));
    settle(*vm);
    QCOMPARE(vm->branchText(), QStringLiteral("main"));
    // The commit "on x" is not in main, so deleting the branch would lose it; the panel must not
    // force the deletion.
    zorva::test::wait(vm->deleteBranch(QStringLiteral("feature/x")));
    QVERIFY(vm->hasError());
    settle(*vm);
    QVERIFY(rowOf(*vm, QStringLiteral("branch:feature/x")));
  }

  void remoteBranchesAndBadges() {
    const QString origin = sandbox_->folder(QStringLiteral("origin.git"));
    GitSandbox::git(origin, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    const QString seed = sandbox_->repoWithCommit(QStringLiteral("seed"));
    auto inSeed = [&](QStringList args) { return GitSandbox::git(seed, args); };
    inSeed({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), origin});
    inSeed({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    // Creates the branch on the remote alone. The second "origin/" inside its name is there for
    // the check on stripping below.
    inSeed({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
            QStringLiteral("main:feature/origin/y")});
    const QString work = sandbox_->root() + QStringLiteral("/работа");
    GitSandbox::git(sandbox_->root(), {QStringLiteral("clone"), QStringLiteral("-q"), origin, work});

    auto vm = panel(work);
    vm->appear();
    settle(*vm);
    vm->toggleBranches();
    QVERIFY(rowOf(*vm, QStringLiteral("remote:origin/feature/origin/y")));
    // A clone usually records origin/HEAD as well; it is a pointer to a branch and not a branch to
    // offer.
    QVERIFY(!rowOf(*vm, QStringLiteral("remote:origin/HEAD")));
    // A local, self-hosted remote: no hosting service, no links.
    QCOMPARE(vm->hostName(), QString());
    // With no page to open the call does nothing, and the link callback is not reached.
    vm->openRepoInBrowser();
    QVERIFY(opened_.isEmpty());

    // Only the leading "origin/" is stripped.
    zorva::test::wait(vm->checkoutBranch(QStringLiteral("origin/feature/origin/y"), true));
    QVERIFY2(!vm->hasError(), qPrintable(vm->errorText()));
    settle(*vm);
    QCOMPARE(vm->branchText(), QStringLiteral("feature/origin/y"));

    // Ahead and behind the upstream.
    GitSandbox::write(work + QStringLiteral("/mine.txt"), "m\n");
    GitSandbox::git(work, {QStringLiteral("add"), QStringLiteral(".")});
    GitSandbox::git(work, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("mine")});
    inSeed({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"),
            QStringLiteral("theirs")});
    // The seed's main still contains the tip of that remote branch, so this is a fast-forward and
    // needs no force.
    inSeed({QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"),
            QStringLiteral("main:feature/origin/y")});
    GitSandbox::git(work, {QStringLiteral("fetch"), QStringLiteral("-q")});
    // A new count is what makes the panel refresh. It is taken relative to the current one, so it
    // is sure to differ.
    vm->setToolCallCount(vm->toolCallCount() + 1);
    settle(*vm);
    // One commit, "mine", was made here and one, "theirs", was fetched, so both numbers are 1.
    QCOMPARE(vm->ahead(), 1);
    QCOMPARE(vm->behind(), 1);
  }

  void webLinksOnlyOverHttp_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("repoPage");
    QTest::addColumn<bool>("commitLinks");
    // The scp form has no scheme. Its host and path are turned into an https address, and the
    // ".git" ending is dropped.
    QTest::newRow("scp form of GitHub") << "git@github.com:anna/site.git" << "GitHub"
                                        << "https://github.com/anna/site" << true;
    QTest::newRow("gitlab https") << "https://gitlab.com/anna/site.git" << "GitLab" << "https://gitlab.com/anna/site"
                                  << true;
    // The host is still recognised for the label, but there is no page and the commits get no
    // links.
    QTest::newRow("ssh url is no web page") << "ssh://git@bitbucket.org/anna/site.git" << "Bitbucket" << "" << false;
    // The name comes from the word "gitlab" in the path, so a host name alone does not prove that
    // there is a web page.
    QTest::newRow("file url never opens") << "file:///srv/gitlab/site.git" << "GitLab" << "" << false;
  }
  void webLinksOnlyOverHttp() {
    QFETCH(QString, remote);
    QFETCH(QString, host);
    QFETCH(QString, repoPage);
    QFETCH(bool, commitLinks);
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("linked"));
    GitSandbox::git(repo, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote});
    auto vm = panel(repo);
    vm->appear();
    settle(*vm);
    QCOMPARE(vm->hostName(), host);
    QCOMPARE(vm->hostTip(), QStringLiteral("Открыть на ") + host);
    vm->openRepoInBrowser();
    if (repoPage.isEmpty()) {
      QVERIFY(opened_.isEmpty());
    } else {
      // Checks the size before first() is used, and that one click opens one link.
      QCOMPARE(opened_.size(), 1);
      QCOMPARE(opened_.first().toString(), repoPage);
    }
    const gitrows::Row* head = nullptr;
    for (const gitrows::Row& r : vm->rows()->rows())
      if (r.kind == gitrows::RowKind::commit) head = &r;
    QVERIFY(head);
    QCOMPARE(head->hasWebLink, commitLinks);
    // Forgets the repository page, so the count below is about the commit's link alone.
    opened_.clear();
    // The detail of a commit row is what openCommit() takes to find the commit. The call is also
    // made in the rows without links, where it must open nothing.
    vm->openCommit(head->detail);
    QCOMPARE(opened_.size(), commitLinks ? 1 : 0);
  }

  void commitDetailsLoadOnceAndStay() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("details"));
    GitSandbox::write(repo + QStringLiteral("/src/new.c"), "int x;\n");
    GitSandbox::git(repo, {QStringLiteral("add"), QStringLiteral(".")});
    GitSandbox::git(repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("add new")});
    auto vm = panel(repo);
    vm->appear();
    settle(*vm);
    // Git picks the short form itself, so it matches the one in the row key; trimmed() removes the
    // newline of the output.
    const QString hash = GitSandbox::git(repo, {QStringLiteral("rev-parse"), QStringLiteral("--short"),
                                                QStringLiteral("HEAD")})
                             .trimmed();
    const QString key = QStringLiteral("commit:") + hash;
    // Waiting matters the first time, because the lines are fetched from git before the row has
    // them.
    zorva::test::wait(vm->toggleCommit(hash));
    QVERIFY(rowOf(*vm, key)->expanded);
    QCOMPARE(rowOf(*vm, key)->details.size(), 1);
    QCOMPARE(rowOf(*vm, key)->details[0].toMap().value(QStringLiteral("status")).toString(), QStringLiteral("A"));
    // Closed and opened again: the lines are there at once, and they survive a refresh.
    zorva::test::wait(vm->toggleCommit(hash));
    QVERIFY(!rowOf(*vm, key)->expanded);
    // Starts the same toggle without waiting. The two checks below run with no turn of the event
    // loop, so the lines have to come from what was kept and not from a new git call.
    vm->startToggleCommit(hash);
    QVERIFY(rowOf(*vm, key)->expanded);
    QCOMPARE(rowOf(*vm, key)->details.size(), 1);
    vm->refresh();
    settle(*vm);
    // The refresh rebuilds the commit rows, so both the open state and the lines must be held
    // outside them.
    QVERIFY(rowOf(*vm, key)->expanded);
    QCOMPARE(rowOf(*vm, key)->details.size(), 1);
  }

  void initialisesAPlainFolder() {
    const QString plain = sandbox_->folder(QStringLiteral("простая папка"));
    auto vm = panel(plain);
    QVERIFY(vm->isRepo());  // until the first refresh decides
    vm->appear();
    settle(*vm);
    QVERIFY(!vm->isRepo());
    QCOMPARE(vm->folderName(), QStringLiteral("простая папка"));
    QCOMPARE(vm->branchText(), QStringLiteral("—"));
    // Needs no refresh of its own in the test; settle() waits for the one that follows it.
    zorva::test::wait(vm->initRepo());
    QVERIFY(!vm->hasError());
    settle(*vm);
    QVERIFY(vm->isRepo());
    // A new repository has no commits, so the graph shows its empty line, found under this key.
    QVERIFY(rowOf(*vm, QStringLiteral("graph:empty")));
  }

  // The session's folder, before it is known and when it is the home folder
  // (the sandbox's HOME), above it, or a link to it: git never runs in home
  // for want of a folder, and neither the offer nor the action makes home
  // or a folder above it a repository.
  void homeIsNeverMadeARepository() {
    const QString home = sandbox_->home();
    // Lies inside home, the ordinary place for a project, so it must stay allowed while home
    // itself is refused.
    const QString project = sandbox_->folder(QStringLiteral("home/проект"));
    const QString link = sandbox_->root() + QStringLiteral("/ссылка");
    QVERIFY(QFile::link(home, link));

    // On screen before the folder resolves: no git anywhere, then the folder.
    auto vm = panel(QString());
    vm->appear();
    QVERIFY(!vm->service());
    QVERIFY(vm->folderName().isEmpty());
    // The action without a folder must do nothing at all; running git in a default directory could
    // turn home into a repository.
    zorva::test::wait(vm->initRepo());
    QVERIFY(!vm->service());
    // The panel is already on screen, so the first real folder creates the service and refreshes
    // without another appear().
    vm->setWorkingDirectory(project);
    QVERIFY(vm->service());
    QCOMPARE(vm->service()->workingDirectory(), project);
    settle(*vm);
    QVERIFY(!vm->isRepo());
    QVERIFY(vm->canInitRepo());
    QCOMPARE(vm->notRepoText(), QStringLiteral("не является Git-репозиторием"));

    // Home itself, the folder above it and a link that leads to it.
    for (const QString& folder : {home, sandbox_->root(), link}) {
      vm->setWorkingDirectory(folder);
      settle(*vm);
      QVERIFY2(!vm->isRepo(), qPrintable(folder));
      QCOMPARE(vm->canInitRepo(), folder == link);  // a link looks like any folder by its name
      // Called although the offer is withheld, because the action has to refuse by itself. For the
      // link it is the sole barrier, since canInitRepo() is true there.
      zorva::test::wait(vm->initRepo());
      settle(*vm);
      QVERIFY2(!vm->isRepo(), qPrintable(folder));
      // Looks at the disk and not at the panel: both places are checked in each round, so a
      // repository made in the wrong one is noticed.
      QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.git")));
      QVERIFY(!QFileInfo::exists(sandbox_->root() + QStringLiteral("/.git")));
    }
    vm->setWorkingDirectory(home);
    settle(*vm);
    // Home gets another text than the project folder did, since there is no offer to go with it.
    QVERIFY(!vm->notRepoText().contains(QStringLiteral("не является")));

    // The same action in the project folder does make it one.
    vm->setWorkingDirectory(project);
    settle(*vm);
    zorva::test::wait(vm->initRepo());
    settle(*vm);
    QVERIFY(vm->isRepo());
  }
};

// Runs with a core application and no GUI, so the tests need no display; the models and colours
// used here work without one.
QTEST_GUILESS_MAIN(TestGitPanel)
#include "tst_git_panel.moc"
