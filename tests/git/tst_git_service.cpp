/*
 * Exercises GitService and GitProcess in two ways: the static parsers get hand-built text, while
 * the rest runs real git in throwaway repositories made by GitSandbox. A typical test prepares a
 * repository with direct git calls, builds a service on it, settles it, runs an operation and
 * waits for its answer. That answer is an empty optional on success or the error text on failure.
 * The operation's refresh may still be running at that point, so tests call waitRefreshed() before
 * they read the snapshot. Changes made behind the service's back need an explicit settle() to show
 * up.
 */
#include <QSignalSpy>

#include "GitTestSupport.h"
#include "git/GitProcess.h"
#include "git/GitService.h"
#include "support/TestSupport.h"

using namespace zorva;
using zorva::test::GitSandbox;

namespace {

// Finds a file by exact path, or gives null when the snapshot does not list it. The pointer leads
// into the service's own list, so read or copy what you need before another refresh replaces that
// list.
const GitChangedFile* entry(const GitService& s, const QString& path) {
  for (const GitChangedFile& f : s.changedFiles())
    if (f.path == path) return &f;
  return nullptr;
}

// Starts a refresh and spins until the service is idle. This relies on refresh() raising
// isRefreshing() before it returns; otherwise the wait would end at once and the test would read
// the old snapshot. QVERIFY by default returns only from the function it stands in, so after a
// timeout the test is marked failed but its caller carries on.
void settle(GitService& s) {
  s.refresh();
  QVERIFY(zorva::test::spinUntil([&] { return !s.isRefreshing(); }, 20000));
}

// Waits for a refresh that an operation has already started, without starting another. Use it
// after an operation of the service, and settle() after changing the repository by hand.
void waitRefreshed(GitService& s) {
  QVERIFY(zorva::test::spinUntil([&] { return !s.isRefreshing(); }, 20000));
}

// Joins records the way "git status -z" prints them: a NUL after each one, the last included. The
// NUL is added as a QChar because a C string would end at it.
QString nul(std::initializer_list<const char*> records) {
  QString out;
  for (const char* r : records) out += QString::fromUtf8(r) + QChar(0);
  return out;
}

}  // namespace

// Qt Test runs the private slots as tests, in the order they are declared, with init() and
// cleanup() around each test function and each data row. A slot whose name ends in _data only
// supplies rows for the test it is named after.
class TestGitService : public QObject {
  Q_OBJECT
 private:
  // Owned by the fixture and replaced for each test, so repository names such as "links" can be
  // reused by every data row without clashing.
  GitSandbox* sandbox_ = nullptr;

 private Q_SLOTS:
  void init() { sandbox_ = new GitSandbox(); }
  // Runs after a failed test too, so the sandbox is deleted even when a QVERIFY has returned
  // early.
  void cleanup() {
    delete sandbox_;
    sandbox_ = nullptr;
  }

  // ---- parsers -----------------------------------------------------------

  void statusRecords() {
    // Thirteen records become ten files. The rename and the copy each take the record after them
    // as their original path, and "ab" is too short to hold two status letters, a space and a
    // name, so it is dropped. A parser that failed to consume "old name.txt" or "orig-x" would
    // read it as a status record of its own.
    const QList<GitChangedFile> files = GitService::parseStatus(
        nul({" M a.txt", "M  b.txt", "?? новый файл.txt", "A  c.txt", "UU d.txt", "AA e.txt", "R  new name.txt",
             "old name.txt", "C  x", "orig-x", "MM both.txt", "ab", " D gone.txt"}));
    struct Expect {
      const char* path;
      GitFileStatus status;
      bool staged;
      const char* orig;
    };
    const QList<Expect> expected{
        {"a.txt", GitFileStatus::modified, false, ""},
        {"b.txt", GitFileStatus::modified, true, ""},
        {"новый файл.txt", GitFileStatus::untracked, false, ""},
        {"c.txt", GitFileStatus::added, true, ""},
        {"d.txt", GitFileStatus::conflicted, true, ""},
        {"e.txt", GitFileStatus::conflicted, true, ""},
        {"new name.txt", GitFileStatus::renamed, true, "old name.txt"},
        {"x", GitFileStatus::modified, true, "orig-x"},
        {"both.txt", GitFileStatus::modified, true, ""},
        {"gone.txt", GitFileStatus::deleted, false, ""},
    };
    // The size is compared first because a failed QCOMPARE leaves the test, which keeps the loop
    // below from indexing past the end of the expected list.
    QCOMPARE(files.size(), expected.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
      QCOMPARE(files[i].path, QString::fromUtf8(expected[i].path));
      QCOMPARE(files[i].status, expected[i].status);
      QCOMPARE(files[i].isStaged, expected[i].staged);
      QCOMPARE(files[i].origPath, QString::fromUtf8(expected[i].orig));
    }
    // Index 6 is the rename, since the six records before it each give one file.
    QCOMPARE(files[6].displayPath(), QStringLiteral("old name.txt -> new name.txt"));
    QVERIFY(files[0].id != files[1].id);
    GitChangedFile nested;
    nested.path = QStringLiteral("src/app/main.c");
    // The directory keeps its trailing slash, so directory plus file name gives the path back; a
    // file at the top level has an empty one.
    QCOMPARE(nested.directory(), QStringLiteral("src/app/"));
    nested.path = QStringLiteral("main.c");
    QCOMPARE(nested.directory(), QString());
  }

  void logBranchesAndCounts() {
    // Fields in a log line are separated by NUL and commits by newline, so a subject may hold any
    // printable character.
    const QChar z(0);
    // The second commit has two NULs in a row, an empty subject that must not shift the author
    // into its place. The last line has two fields instead of four and is skipped, which leaves
    // two commits.
    const QString log = QStringLiteral("abc1234") + z + QStringLiteral("Subject") + z + QStringLiteral("Ann") + z +
                        QStringLiteral("2 hours ago\n") + QStringLiteral("def5678") + z + z + QStringLiteral("Bob") +
                        z + QStringLiteral("3 days ago\n") + QStringLiteral("broken") + z + QStringLiteral("x\n");
    // The second argument is the hash of HEAD; the commit whose hash equals it is the one flagged
    // isHead.
    const QList<GitCommit> commits = GitService::parseLog(log, QStringLiteral("def5678"));
    QCOMPARE(commits.size(), 2);
    QCOMPARE(commits[0].message, QStringLiteral("Subject"));
    QVERIFY(!commits[0].isHead);
    QCOMPARE(commits[1].message, QString());
    QVERIFY(commits[1].isHead);
    QCOMPARE(commits[1].id, QStringLiteral("def5678"));

    // Each line is a name, a bar and a star for the current branch. Only the origin/ prefix marks
    // a branch as remote, so upstream/main comes out as neither current nor remote, and the line
    // with an empty name is dropped.
    const QList<GitBranch> branches =
        GitService::parseBranches(QStringLiteral("main|*\norigin/main| \nupstream/main| \n|*\n"));
    QCOMPARE(branches, (QList<GitBranch>{{QStringLiteral("main"), true, false},
                                         {QStringLiteral("origin/main"), false, true},
                                         {QStringLiteral("upstream/main"), false, false}}));

    QCOMPARE(GitService::parseAheadBehind(QStringLiteral("3\t0\n")), (GitAheadBehind{3, 0}));
    // Signs are accepted and negative numbers are passed through as they are. The separator must
    // be a tab and both sides must be numbers, or the result is the default value, as the next
    // three cases show.
    QCOMPARE(GitService::parseAheadBehind(QStringLiteral("+2\t-1")), (GitAheadBehind{2, -1}));
    QCOMPARE(GitService::parseAheadBehind(QStringLiteral("3 0")), GitAheadBehind{});
    QCOMPARE(GitService::parseAheadBehind(QStringLiteral("x\t1")), GitAheadBehind{});
    QCOMPARE(GitService::parseAheadBehind(QString()), GitAheadBehind{});
  }

  // Each row gives a remote as git stores it, the host kind expected from it, and the two web
  // pages derived from it. The host travels as an int and is compared as one.
  void remoteLinks_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("host");
    QTest::addColumn<QString>("repoPage");
    QTest::addColumn<QString>("commitPage");
    QTest::newRow("github scp") << "git@github.com:owner/repo.git" << int(GitRemoteHost::github)
                                << "https://github.com/owner/repo"
                                << "https://github.com/owner/repo/commit/abc";
    // The trailing newline is deliberate: cleanRemoteUrl() gets the raw text and has to trim it
    // before it can see the .git suffix.
    QTest::newRow("github https") << "https://github.com/owner/repo.git\n"
                                  << int(GitRemoteHost::github) << "https://github.com/owner/repo"
                                  << "https://github.com/owner/repo/commit/abc";
    // The host is recognised by "gitlab" appearing within its name, not by a fixed address. Commit
    // links differ by host: /commit/ on GitHub, /-/commit/ on GitLab and /commits/ on Bitbucket.
    QTest::newRow("gitlab anywhere") << "https://code.mygitlab.example/team/app" << int(GitRemoteHost::gitlab)
                                     << "https://code.mygitlab.example/team/app"
                                     << "https://code.mygitlab.example/team/app/-/commit/abc";
    QTest::newRow("bitbucket") << "git@bitbucket.org:team/app.git" << int(GitRemoteHost::bitbucket)
                               << "https://bitbucket.org/team/app"
                               << "https://bitbucket.org/team/app/commits/abc";
    // An unknown host loses only its .git suffix and keeps its ssh scheme. It gets no commit link,
    // as the form of such a link cannot be known.
    QTest::newRow("self hosted") << "ssh://git@srv.example/repo.git" << int(GitRemoteHost::none)
                                 << "ssh://git@srv.example/repo"
                                 << "";
  }
  void remoteLinks() {
    QFETCH(QString, remote);
    QFETCH(int, host);
    QFETCH(QString, repoPage);
    QFETCH(QString, commitPage);
    QCOMPARE(int(GitService::remoteHostOf(remote.trimmed(), QStringLiteral("github.com"))), host);
    QCOMPARE(GitService::cleanRemoteUrl(remote), repoPage);
    // Through a real repository's origin.
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("links"));
    GitSandbox::git(repo,
                    {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), remote.trimmed()});
    GitService service(
        repo, GitService::Options{nullptr, QStringLiteral("https://proxy.invalid/v1"), QStringLiteral("github.com")});
    settle(service);
    QCOMPARE(service.remoteUrl(), std::optional<QString>(remote.trimmed()));
    // A missing link turns into an empty QUrl and then an empty string, which is how the "self
    // hosted" row can expect "" for its commit page.
    QCOMPARE(service.repoWebUrl().value_or(QUrl()).toString(), repoPage);
    QCOMPARE(service.commitWebUrl(QStringLiteral("abc")).value_or(QUrl()).toString(), commitPage);
  }

  // ---- the runner --------------------------------------------------------

  void runnerResults() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("runner"));
    // A folder that does not exist: the launch fails and says why.
    GitResult r = zorva::test::wait(GitProcess::run({QStringLiteral("status")}, repo + QStringLiteral("/missing")));
    QVERIFY(!r.started);
    QVERIFY(r.error && !r.error->isEmpty());
    // A refusal on standard error comes back trimmed.
    r = zorva::test::wait(GitProcess::run({QStringLiteral("checkout"), QStringLiteral("nope")}, repo));
    QVERIFY(r.error && r.error->startsWith(QStringLiteral("error:")));
    QVERIFY(!r.error->endsWith(QLatin1Char('\n')));
    // A refusal said only on standard output still is a refusal.
    r = zorva::test::wait(GitProcess::run({QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("x")}, repo));
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.error && r.error->contains(QStringLiteral("nothing to commit")));
    // Far more output than a pipe holds.
    QByteArray big;
    // About 209 kB of text, while a Linux pipe holds 64 KiB by default. A runner that waited for
    // the exit before reading would hang here, because git blocks once the pipe is full.
    for (int i = 0; i < 20000; ++i) big += "line " + QByteArray::number(i) + '\n';
    GitSandbox::write(repo + QStringLiteral("/big.txt"), big);
    // With --no-index git exits with 1 when the files differ, so only the output is checked. It
    // must be longer than the input, since each line gains a "+" and a header comes on top.
    r = zorva::test::wait(GitProcess::run({QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--"),
                                           QStringLiteral("/dev/null"), QStringLiteral("big.txt")},
                                          repo));
    QVERIFY(r.output.size() > big.size());
    // Every prompt is off and the child has a session of its own.
    const QProcessEnvironment env = GitProcess::environment();
    QCOMPARE(env.value(QStringLiteral("GIT_TERMINAL_PROMPT")), QStringLiteral("0"));
    // Present but empty is not the same as absent: the test asks for the variable to be set, so
    // that a value inherited from the user's session cannot survive.
    QVERIFY(env.contains(QStringLiteral("GIT_ASKPASS")) && env.value(QStringLiteral("GIT_ASKPASS")).isEmpty());
    // An alias that starts with "!" runs in a shell, where $$ is that shell's own process id, so
    // ps prints the session the child lives in. A new session has no controlling terminal, which
    // keeps git and its helpers from asking questions on the one the program was started from.
    r = zorva::test::wait(GitProcess::run(
        {QStringLiteral("-c"), QStringLiteral("alias.sid=!ps -o sid= -p $$"), QStringLiteral("sid")}, repo));
    QVERIFY(r.output.trimmed().toLongLong() != qint64(getsid(0)));
  }

  // ---- refresh against real repositories -------------------------------

  void snapshotOfAMixedWorkingTree() {
    const QString repo = sandbox_->folder(QStringLiteral("mixed"));
    auto git = [&](QStringList args) { return GitSandbox::git(repo, args); };
    git({QStringLiteral("init"), QStringLiteral("-q")});
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "a\n");
    GitSandbox::write(repo + QStringLiteral("/old name.txt"), "rename me\nwith some lines\nso it is a rename\n");
    GitSandbox::write(repo + QStringLiteral("/c.txt"), "base\n");
    git({QStringLiteral("add"), QStringLiteral(".")});
    git({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
    // The merge below needs a branch called "other" whose c.txt clashes with the one on main.
    GitSandbox::divergeOn(repo, QStringLiteral("c.txt"));

    GitService service(repo);
    QVERIFY(service.isRepo());  // until the first refresh decides
    QVERIFY(service.changedFiles().isEmpty());
    settle(service);
    // Git reports merge conflicts on standard output, so this also checks that the runner's
    // fallback reaches the caller of the service.
    const QString mergeError = zorva::test::wait(service.merge(QStringLiteral("other"))).value_or(QString());
    QVERIFY2(mergeError.contains(QStringLiteral("CONFLICT")), qPrintable(mergeError));
    // The loading flag must already be down when the answer arrives, although the refresh that
    // follows may still be running; hence the separate wait on the next line.
    QVERIFY(!service.isLoading());
    waitRefreshed(service);

    // The rename is staged only after the merge, because git refuses to start a merge while the
    // index differs from HEAD.
    git({QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("новое имя.txt")});
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "changed\n");
    GitSandbox::write(repo + QStringLiteral("/с пробелом.txt"), "new\n");
    settle(service);

    QCOMPARE(service.currentBranch(), QStringLiteral("main"));
    // One conflict, one rename, one edit and one untracked file. The rename counts once although
    // it touches two paths.
    QCOMPARE(service.changedFiles().size(), 4);
    const GitChangedFile* conflict = entry(service, QStringLiteral("c.txt"));
    QVERIFY(conflict && conflict->status == GitFileStatus::conflicted && conflict->isStaged);
    const GitChangedFile* renamed = entry(service, QStringLiteral("новое имя.txt"));
    QVERIFY(renamed && renamed->status == GitFileStatus::renamed && renamed->isStaged);
    QCOMPARE(renamed->origPath, QStringLiteral("old name.txt"));
    const GitChangedFile* modified = entry(service, QStringLiteral("a.txt"));
    QVERIFY(modified && modified->status == GitFileStatus::modified && !modified->isStaged);
    const GitChangedFile* untracked = entry(service, QStringLiteral("с пробелом.txt"));
    QVERIFY(untracked && untracked->status == GitFileStatus::untracked && !untracked->isStaged);

    // Unstaging the rename takes both of its sides out of the index; staging
    // them again gives the rename back.
    const GitChangedFile r = *renamed;
    zorva::test::wait(service.unstageFile(r.path, r.origPath));
    waitRefreshed(service);
    QVERIFY(entry(service, QStringLiteral("новое имя.txt")) &&
            entry(service, QStringLiteral("новое имя.txt"))->status == GitFileStatus::untracked);
    QVERIFY(entry(service, QStringLiteral("old name.txt")) &&
            !entry(service, QStringLiteral("old name.txt"))->isStaged);
    // Both paths are passed so that the removal of the old name is staged together with the new
    // file. With the new name alone, git would see an added file and a separate unstaged deletion,
    // not a rename.
    zorva::test::wait(service.stageFile(QStringLiteral("новое имя.txt"), QStringLiteral("old name.txt")));
    waitRefreshed(service);
    QVERIFY(entry(service, QStringLiteral("новое имя.txt")) &&
            entry(service, QStringLiteral("новое имя.txt"))->status == GitFileStatus::renamed);

    zorva::test::wait(service.stageFile(QStringLiteral("с пробелом.txt")));
    waitRefreshed(service);
    QVERIFY(entry(service, QStringLiteral("с пробелом.txt"))->isStaged);
    QCOMPARE(entry(service, QStringLiteral("с пробелом.txt"))->status, GitFileStatus::added);
  }

  void namesAreNeverPatterns() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("literal"));
    // Read as a git pattern, "[ab].log" also matches a.log, so staging it would pick up both
    // files. Only the file with the literal name may be staged.
    GitSandbox::write(repo + QStringLiteral("/[ab].log"), "x\n");
    GitSandbox::write(repo + QStringLiteral("/a.log"), "y\n");
    GitService service(repo);
    settle(service);
    zorva::test::wait(service.stageFile(QStringLiteral("[ab].log")));
    waitRefreshed(service);
    QVERIFY(entry(service, QStringLiteral("[ab].log"))->isStaged);
    QVERIFY(!entry(service, QStringLiteral("a.log"))->isStaged);
  }

  void detachedHeadAndNoRepository() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("detached"));
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "two\n");
    GitSandbox::git(repo, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("second")});
    // HEAD moves to the first of two commits without a branch. The current branch is then empty,
    // and the history lists one commit because it is read from HEAD and not from main.
    GitSandbox::git(
        repo, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach"), QStringLiteral("HEAD~1")});
    GitService service(repo);
    settle(service);
    QVERIFY(service.isRepo());
    QCOMPARE(service.currentBranch(), QString());
    QCOMPARE(service.recentCommits().size(), 1);
    QVERIFY(service.recentCommits()[0].isHead);
    QCOMPARE(service.recentCommits()[0].message, QStringLiteral("first"));
    // A name outside ASCII checks that git's output is decoded as UTF-8.
    QCOMPARE(service.recentCommits()[0].author, QStringLiteral("Тестер"));
    // With HEAD detached, main is still listed but no longer marked as current.
    QVERIFY(service.branches().contains(GitBranch{QStringLiteral("main"), false, false}));

    // A subfolder of a repository is no repository of its own.
    QDir().mkpath(repo + QStringLiteral("/sub"));
    // The same service is reused on purpose: git itself would find the parent repository from
    // here, and the commits and branches of the earlier folder must not linger.
    service.setWorkingDirectory(repo + QStringLiteral("/sub"));
    settle(service);
    QVERIFY(!service.isRepo());
    QVERIFY(service.recentCommits().isEmpty() && service.branches().isEmpty());

    // A repository without commits.
    const QString empty = sandbox_->folder(QStringLiteral("empty"));
    GitSandbox::git(empty, {QStringLiteral("init"), QStringLiteral("-q")});
    // Here HEAD points to a branch that has no commit yet, so git's history commands fail. The
    // folder must still count as a repository, with empty or default values for the rest.
    service.setWorkingDirectory(empty);
    settle(service);
    QVERIFY(service.isRepo());
    QVERIFY(service.recentCommits().isEmpty());
    QCOMPARE(service.aheadBehind(), GitAheadBehind{});
    QCOMPARE(service.remoteUrl(), std::nullopt);
  }

  void folderThroughASymlink() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("real"));
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "edited\n");
    // Git reports the resolved path of a repository, which differs from the link's path. The rule
    // that a subfolder is not a repository must therefore not reject a root that is reached
    // through a symlink.
    const QString link = sandbox_->root() + QStringLiteral("/link");
    QVERIFY(QFile::link(repo, link));
    GitService service(link);
    settle(service);
    QVERIFY(service.isRepo());
    QCOMPARE(service.changedFiles().size(), 1);
    QCOMPARE(service.currentBranch(), QStringLiteral("main"));
  }

  void aheadAndBehindABareOrigin() {
    const QString origin = sandbox_->folder(QStringLiteral("origin.git"));
    GitSandbox::git(origin, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare")});
    const QString a = sandbox_->root() + QStringLiteral("/a");
    const QString b = sandbox_->root() + QStringLiteral("/b");
    GitSandbox::git(sandbox_->root(), {QStringLiteral("clone"), QStringLiteral("-q"), origin, a});
    GitSandbox::write(a + QStringLiteral("/f.txt"), "1\n");
    GitSandbox::git(a, {QStringLiteral("add"), QStringLiteral(".")});
    GitSandbox::git(a, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("one")});
    GitSandbox::git(a,
                    {QStringLiteral("push"), QStringLiteral("-q"), QStringLiteral("origin"), QStringLiteral("main")});
    // The place of this clone matters: it comes after commit "one" and before "two", which leaves
    // b one commit behind, while the loop below puts it two ahead.
    GitSandbox::git(sandbox_->root(), {QStringLiteral("clone"), QStringLiteral("-q"), origin, b});
    GitSandbox::write(a + QStringLiteral("/f.txt"), "2\n");
    GitSandbox::git(a, {QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("two")});
    GitSandbox::git(a, {QStringLiteral("push"), QStringLiteral("-q")});
    for (const char* n : {"x", "y"}) {
      GitSandbox::write(b + QStringLiteral("/") + QLatin1String(n), "local\n");
      GitSandbox::git(b, {QStringLiteral("add"), QStringLiteral(".")});
      GitSandbox::git(b, {QStringLiteral("commit"), QStringLiteral("-qm"), QLatin1String(n)});
    }
    // Moves b's origin/main to "two" without touching main. Without it b would not know of the new
    // commit and would count zero behind.
    GitSandbox::git(b, {QStringLiteral("fetch"), QStringLiteral("-q")});
    GitService service(b);
    settle(service);
    // Ahead comes first: two local commits, x and y, against one on the origin.
    QCOMPARE(service.aheadBehind(), (GitAheadBehind{2, 1}));
    QCOMPARE(service.remoteUrl(), std::optional<QString>(origin));
    QCOMPARE(service.remoteHost(), GitRemoteHost::none);
    QVERIFY(service.branches().contains(GitBranch{QStringLiteral("main"), true, false}));
    QVERIFY(service.branches().contains(GitBranch{QStringLiteral("origin/main"), false, true}));

    // Pull refuses a merge of diverged histories without a strategy; the
    // flag is down before the answer comes back either way.
    GitSandbox::git(b, {QStringLiteral("config"), QStringLiteral("pull.rebase"), QStringLiteral("true")});
    QSignalSpy loading(&service, &GitService::isLoadingChanged);
    QCOMPARE(zorva::test::wait(service.pull()), std::nullopt);
    // Once up and once down, both before the answer was delivered.
    QCOMPARE(loading.count(), 2);
    waitRefreshed(service);
    // The rebase has replayed x and y on top of "two", so nothing is missing any more and two
    // commits are left to push.
    QCOMPARE(service.aheadBehind(), (GitAheadBehind{2, 0}));
    QCOMPARE(zorva::test::wait(service.push()), std::nullopt);
    waitRefreshed(service);
    QCOMPARE(service.aheadBehind(), GitAheadBehind{});
  }

  void newestRefreshWins() {
    const QString first = sandbox_->repoWithCommit(QStringLiteral("first"));
    const QString second = sandbox_->repoWithCommit(QStringLiteral("second"));
    // A different branch name in the second repository lets the last check tell whose snapshot was
    // published.
    GitSandbox::git(second, {QStringLiteral("checkout"), QStringLiteral("-qb"), QStringLiteral("feature")});
    GitService service(first);
    QSignalSpy published(&service, &GitService::snapshotChanged);
    // Nothing is waited for between these three calls, so the first refresh is still under way
    // when the folder changes and the second one replaces it.
    service.refresh();
    service.setWorkingDirectory(second);
    service.refresh();
    waitRefreshed(service);
    QCOMPARE(published.count(), 1);
    // A third refresh, the same work started after the superseded one, waited
    // to its end: the superseded one has ended by then, and published nothing.
    settle(service);
    // One snapshot from the second refresh and one from the third. A late result of the first
    // would make it three.
    QCOMPARE(published.count(), 2);
    QCOMPARE(service.currentBranch(), QStringLiteral("feature"));
  }

  // ---- operations ----------------------------------------------------------

  void commitRules() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("commits"));
    GitService service(repo);
    settle(service);
    // Nothing to commit is a refusal, not a success.
    const auto nothing = zorva::test::wait(service.commit(QStringLiteral("feat: nothing")));
    QVERIFY(nothing && !nothing->isEmpty());
    waitRefreshed(service);

    // With nothing staged, tracked changes are committed and untracked files stay out.
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "changed\n");
    GitSandbox::write(repo + QStringLiteral("/new.txt"), "new\n");
    settle(service);
    QCOMPARE(zorva::test::wait(service.commit(QStringLiteral("fix: a"))), std::nullopt);
    waitRefreshed(service);
    // Only new.txt is left, which shows that a.txt was committed without ever being staged.
    QCOMPARE(service.changedFiles().size(), 1);
    QCOMPARE(service.changedFiles()[0].path, QStringLiteral("new.txt"));
    QCOMPARE(service.recentCommits().first().message, QStringLiteral("fix: a"));

    // With something staged, only that is committed.
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "again\n");
    zorva::test::wait(service.stageFile(QStringLiteral("new.txt")));
    waitRefreshed(service);
    QCOMPARE(zorva::test::wait(service.commit(QStringLiteral("feat: new"))), std::nullopt);
    waitRefreshed(service);
    QCOMPARE(service.changedFiles().size(), 1);
    QCOMPARE(service.changedFiles()[0].path, QStringLiteral("a.txt"));

    // An empty message is git's to refuse.
    zorva::test::wait(service.stageAll());
    waitRefreshed(service);
    const auto empty = zorva::test::wait(service.commit(QString()));
    QVERIFY(empty && !empty->isEmpty());
    waitRefreshed(service);
    QCOMPARE(service.changedFiles().size(), 1);

    const GitCommitDiff diff = zorva::test::wait(service.fetchCommitDiff(service.recentCommits()[0].hash));
    // Each entry is a status letter, a tab and the path. Commits are listed newest first, so index
    // 0 is "feat: new".
    QCOMPARE(diff.files, QStringList{QStringLiteral("A\tnew.txt")});
    QVERIFY(diff.diff.contains(QStringLiteral("new.txt")));
    // The last entry is the repository's first commit. It has no parent to be compared with, and
    // its file list is expected to be empty.
    const GitCommitDiff root = zorva::test::wait(service.fetchCommitDiff(service.recentCommits().last().hash));
    QVERIFY(root.files.isEmpty());
  }

  void branchOperations() {
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("branches"));
    GitService service(repo);
    settle(service);
    // The last name starts with a dash only once its leading space is gone, so the check has to
    // look at the trimmed name.
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("-f"), QStringLiteral(" --orphan x")}) {
      // A new spy in each round starts again from zero. A refused name must cost nothing: no
      // refresh is running and none has finished.
      QSignalSpy refreshes(&service, &GitService::refreshFinished);
      QCOMPARE(zorva::test::wait(service.createBranch(bad)), std::optional<QString>(GitService::invalidBranchName));
      QVERIFY(!service.isRefreshing());
      QCOMPARE(refreshes.count(), 0);
    }
    QCOMPARE(zorva::test::wait(service.createBranch(QStringLiteral("  feature/x \n"))), std::nullopt);
    waitRefreshed(service);
    QCOMPARE(service.currentBranch(), QStringLiteral("feature/x"));

    // A branch whose name is also a file's name is still switched to.
    GitSandbox::git(repo, {QStringLiteral("branch"), QStringLiteral("docs"), QStringLiteral("main")});
    GitSandbox::write(repo + QStringLiteral("/docs"), "a file called docs\n");
    QCOMPARE(zorva::test::wait(service.checkout(QStringLiteral("docs"))), std::nullopt);
    waitRefreshed(service);
    QCOMPARE(service.currentBranch(), QStringLiteral("docs"));

    // Unmerged work is not deleted.
    GitSandbox::git(repo, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("feature/x")});
    GitSandbox::write(repo + QStringLiteral("/f.txt"), "feature\n");
    GitSandbox::git(repo, {QStringLiteral("add"), QStringLiteral("f.txt")});
    GitSandbox::git(repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("feature work")});
    GitSandbox::git(repo, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    const auto refused = zorva::test::wait(service.deleteBranch(QStringLiteral("feature/x")));
    QVERIFY(refused && refused->contains(QStringLiteral("not fully merged")));
    waitRefreshed(service);
    QVERIFY(service.branches().contains(GitBranch{QStringLiteral("feature/x"), false, false}));

    // Git deletes a branch this way only when its work is already contained elsewhere, so the
    // merge into main is what makes the same call succeed now. No wait is needed between the two,
    // since neither reads the snapshot.
    QCOMPARE(zorva::test::wait(service.merge(QStringLiteral("feature/x"))), std::nullopt);
    QCOMPARE(zorva::test::wait(service.deleteBranch(QStringLiteral("feature/x"))), std::nullopt);
    waitRefreshed(service);
    QVERIFY(!service.branches().contains(GitBranch{QStringLiteral("feature/x"), false, false}));

    // Without an upstream, pull says so.
    const auto noUpstream = zorva::test::wait(service.pull());
    QVERIFY(noUpstream && !noUpstream->isEmpty());
    QVERIFY(!service.isLoading());
  }

  void namesFromTheRepositoryAreNeverOptions() {
    // A cloned repository can carry a branch called "-f"; "git checkout -f --"
    // would throw away the uncommitted work below.
    const QString repo = sandbox_->repoWithCommit(QStringLiteral("options"));
    // The reference is written directly because "git branch" refuses to create a name that starts
    // with a dash.
    GitSandbox::git(repo, {QStringLiteral("update-ref"), QStringLiteral("refs/heads/-f"), QStringLiteral("HEAD")});
    GitSandbox::write(repo + QStringLiteral("/a.txt"), "uncommitted work\n");
    GitService service(repo);
    settle(service);
    QVERIFY(service.branches().contains(GitBranch{QStringLiteral("-f"), false, false}));

    // Created after settle(), so it counts only refreshes caused by the checkout. None may happen,
    // since the name is turned down before git is started.
    QSignalSpy refreshes(&service, &GitService::refreshFinished);
    QCOMPARE(zorva::test::wait(service.checkout(QStringLiteral("-f"))), std::optional<QString>(GitService::invalidBranchName));
    QCOMPARE(refreshes.count(), 0);
    QVERIFY(!service.isLoading());
    // Merged and deleted by name, as branches.
    QCOMPARE(zorva::test::wait(service.merge(QStringLiteral("-f"))), std::nullopt);
    QCOMPARE(zorva::test::wait(service.deleteBranch(QStringLiteral("-f"))), std::nullopt);
    waitRefreshed(service);
    QVERIFY(!service.branches().contains(GitBranch{QStringLiteral("-f"), false, false}));
    QCOMPARE(service.currentBranch(), QStringLiteral("main"));
    QFile a(repo + QStringLiteral("/a.txt"));
    QVERIFY(a.open(QIODevice::ReadOnly));
    // The untouched text is the real proof: a "-f" taken as an option in any of the calls above
    // could have overwritten it.
    QCOMPARE(a.readAll(), QByteArray("uncommitted work\n"));

    // A commit "hash" that is an option writes nothing and shows nothing.
    const QString written = sandbox_->root() + QStringLiteral("/written.txt");
    // For git's diff commands --output= names a file to write to, so a "hash" passed on unchecked
    // could create or overwrite a file anywhere the user may write.
    const GitCommitDiff diff = zorva::test::wait(service.fetchCommitDiff(QStringLiteral("--output=") + written));
    QVERIFY(diff.files.isEmpty());
    QVERIFY(diff.diff.isEmpty());
    QVERIFY(!QFileInfo::exists(written));
  }

  void initialisesAFolder() {
    const QString plain = sandbox_->folder(QStringLiteral("plain"));
    GitService service(plain);
    settle(service);
    QVERIFY(!service.isRepo());
    QCOMPARE(zorva::test::wait(service.initRepo()), std::nullopt);
    // The service starts this refresh itself after creating the repository; the test never asks
    // for one, yet isRepo() has to change.
    waitRefreshed(service);
    QVERIFY(service.isRepo());
  }
};

// The Q_OBJECT class is declared in a .cpp, so its generated meta-object code has to be included
// at the end, where the class is already known.
ZORVA_TEST_MAIN(TestGitService)
#include "tst_git_service.moc"
