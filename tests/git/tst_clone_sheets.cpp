// The clone and import sheets' forms: their rules as tables, clones of real
// repositories served by git's daemon on loopback, and the GitHub repository
// list against the stand-in, signed in through git's credential store.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include "GitHubStandIn.h"
#include "GitTestSupport.h"
#include "StandInServer.h"
#include "git/GitHubAuthService.h"
#include "gitui/CloneSheets.h"
#include "platform/FolderPicker.h"
#include "support/TestSupport.h"

using namespace zorva;
using zorva::standin::GitHubStandIn;
using zorva::standin::StandInServer;
using zorva::test::GitDaemon;
using zorva::test::GitSandbox;

namespace {

class AnsweringPicker : public FolderPicker {
 public:
  std::optional<QString> answer;
  QStringList asked;
  void choose(const QString& title, const QString& acceptLabel,
              std::function<void(std::optional<QString>)> done) override {
    asked << title + QLatin1Char('|') + acceptLabel;
    done(answer);
  }
};

QByteArray repoJson(int count) {
  QJsonArray out;
  for (int i = 1; i <= count; ++i)
    out.append(QJsonObject{{QStringLiteral("full_name"), QStringLiteral("me/repo-%1").arg(i)},
                           {QStringLiteral("clone_url"), QStringLiteral("https://github.example/me/repo-%1.git").arg(i)},
                           {QStringLiteral("description"), i == 3 ? QJsonValue(QStringLiteral("Сайт КОМПАНИИ"))
                                                                  : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("language"), i == 2 ? QStringLiteral("Rust") : QString()},
                           {QStringLiteral("private"), i % 2 == 0}});
  return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

QStringList names(const QList<GitHubRepo>& repos) {
  QStringList out;
  for (const GitHubRepo& r : repos) out << r.fullName;
  return out;
}

QStringList shownRows(ImportProjectSheetModel& form) {
  QStringList out;
  for (const QVariantMap& row : form.repositoriesModel()->rows()) out << row.value(QStringLiteral("fullName")).toString();
  return out;
}

}  // namespace

class TestCloneSheets : public QObject {
  Q_OBJECT
  GitSandbox* sandbox_ = nullptr;
  GitDaemon* daemon_ = nullptr;
  AnsweringPicker picker_;

  CloneSheetDependencies deps() {
    CloneSheetDependencies d;
    d.folderPicker = &picker_;
    d.home = sandbox_->home();
    d.hosts.github = QStringLiteral("https://github.com/");
    d.hosts.gitlab = QStringLiteral("https://gitlab.com/");
    d.hosts.bitbucket = QStringLiteral("https://bitbucket.org/");
    d.hosts.githubHost = QStringLiteral("github.com");
    return d;
  }

 private Q_SLOTS:
  void initTestCase() {
    sandbox_ = new GitSandbox();
    const QString work = sandbox_->repoWithCommit(QStringLiteral("work"));
    const QString base = sandbox_->folder(QStringLiteral("served"));
    GitSandbox::git(base, {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), work,
                           base + QStringLiteral("/site.git")});
    daemon_ = new GitDaemon();
    QVERIFY(daemon_->start(base));
  }
  void cleanupTestCase() {
    delete daemon_;
    delete sandbox_;
  }
  void init() {
    picker_.answer.reset();
    picker_.asked.clear();
  }

  // ---- rules ----------------------------------------------------------

  void destinations_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("repo.git") << "https://github.com/me/repo.git" << "/tmp/p" << "/tmp/p/repo";
    QTest::newRow("trailing slash") << "https://github.com/me/repo.git/" << "/tmp/p" << "/tmp/p/repo";
    QTest::newRow("every .git goes") << "https://h/me/repo.git.old.git" << "/tmp/p" << "/tmp/p/repo.old";
    QTest::newRow("spaces around the address") << "  \n https://h/me/site \t\n" << "/tmp/p" << "/tmp/p/site";
    QTest::newRow("ssh without a slash") << "git@host:repo.git" << "/tmp/p" << "/tmp/p/git@host:repo";
    QTest::newRow("ssh with a path") << "git@github.com:me/tool.git" << "/srv" << "/srv/tool";
    QTest::newRow("parent kept as typed") << "https://h/a/b" << "~/Developer " << "~/Developer /b";
    QTest::newRow("parent with a slash") << "https://h/a/b" << "/tmp/p/" << "/tmp/p/b";
    QTest::newRow("root parent") << "https://h/a/b" << "/" << "/b";
  }
  void destinations() {
    QFETCH(QString, url);
    QFETCH(QString, parent);
    QFETCH(QString, expected);
    QCOMPARE(clonerules::destination(parent, url), expected);
  }

  void readiness_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("ready");
    QTest::newRow("both") << "https://h/a/b" << "/tmp" << true;
    QTest::newRow("blank address") << "  \n " << "/tmp" << false;
    QTest::newRow("blank folder") << "https://h/a/b" << " \t" << false;
    QTest::newRow("empty") << "" << "" << false;
  }
  void readiness() {
    QFETCH(QString, url);
    QFETCH(QString, parent);
    QFETCH(bool, ready);
    QCOMPARE(clonerules::canClone(url, parent), ready);
    CloneRepoSheetModel form(deps());
    form.setRepoUrl(url);
    form.setDestinationPath(parent);
    QCOMPARE(form.canClone(), ready);
  }

  void progressForTheEye() {
    QCOMPARE(clonerules::progressLines(QStringLiteral("Receiving objects:  10% (1/10)\rReceiving objects:  20% (2/10)\r"
                                                      "Receiving objects: 100% (10/10), done.\nResolving deltas\r"),
                                       1),
             QStringLiteral("Resolving deltas"));
    QCOMPARE(clonerules::progressLines(QStringLiteral("a\r\rb\n\nc\rd\r"), 3), QStringLiteral("b\nc\nd"));
    QCOMPARE(clonerules::progressLines(QStringLiteral("\r\n"), 3), QString());
  }

  void cloneSheetDefaults() {
    CloneRepoSheetModel given(deps());
    given.present(QStringLiteral("/work/site"));
    QCOMPARE(given.destinationPath(), QStringLiteral("/work/site"));
    CloneRepoSheetModel fresh(deps());
    fresh.present(QString());
    QCOMPARE(fresh.destinationPath(), sandbox_->home() + QStringLiteral("/Developer"));
    QVERIFY(!fresh.canClone());
    fresh.setDestinationPath(QStringLiteral("/typed"));
    fresh.present(QString());
    QCOMPARE(fresh.destinationPath(), QStringLiteral("/typed"));
    // A quick insert replaces the whole field.
    fresh.setRepoUrl(QStringLiteral("https://github.com/me/site.git"));
    fresh.insertHost(fresh.quickHosts().at(1).toMap().value(QStringLiteral("prefix")).toString());
    QCOMPARE(fresh.repoUrl(), QStringLiteral("https://gitlab.com/"));
    // The folder panel: a cancel changes nothing, a choice replaces the field.
    fresh.pickDestination();
    QCOMPARE(fresh.destinationPath(), QStringLiteral("/typed"));
    picker_.answer = QStringLiteral("/chosen");
    fresh.pickDestination();
    QCOMPARE(fresh.destinationPath(), QStringLiteral("/chosen"));
    QCOMPARE(picker_.asked, (QStringList{QStringLiteral("|Выбрать"), QStringLiteral("|Выбрать")}));
  }

  // ---- clones ---------------------------------------------------------

  void cloneSucceeds() {
    CloneRepoSheetModel form(deps());
    // A parent that does not exist yet is made, with its parents.
    const QString parent = sandbox_->root() + QStringLiteral("/new/deep");
    form.present(parent);
    form.setRepoUrl(QStringLiteral(" ") + daemon_->url(QStringLiteral("site.git")) + QStringLiteral("\n"));
    QStringList events;
    QStringList progress;
    connect(&form, &CloneForm::completed, this, [&](const QString& path) { events << QStringLiteral("completed ") + path; });
    connect(&form, &CloneForm::dismissRequested, this, [&] { events << QStringLiteral("dismiss"); });
    connect(&form, &CloneForm::cloneStateChanged, this, [&] {
      if (form.isCloning() && !form.progressText().isEmpty()) progress << form.progressText();
    });
    auto task = form.cloneTask();
    QVERIFY(form.isCloning());
    zorva::test::wait(std::move(task));
    QVERIFY(!form.isCloning());
    QVERIFY(!form.hasError());
    QCOMPARE(events, (QStringList{QStringLiteral("completed ") + parent + QStringLiteral("/site"), QStringLiteral("dismiss")}));
    QVERIFY(!progress.isEmpty());
    QVERIFY(QFile::exists(parent + QStringLiteral("/site/a.txt")));
  }

  void cloneFails() {
    CloneRepoSheetModel form(deps());
    const QString parent = sandbox_->folder(QStringLiteral("fails"));
    form.present(parent);
    form.setRepoUrl(daemon_->url(QStringLiteral("missing.git")));
    int completed = 0;
    int dismissed = 0;
    connect(&form, &CloneForm::completed, this, [&] { ++completed; });
    connect(&form, &CloneForm::dismissRequested, this, [&] { ++dismissed; });
    zorva::test::wait(form.cloneTask());
    QVERIFY(!form.isCloning());
    QVERIFY2(form.hasError() && form.cloneErrorText().contains(QStringLiteral("fatal:")),
             qPrintable(form.cloneErrorText()));
    QCOMPARE(completed + dismissed, 0);
    // The form is as it was.
    QCOMPARE(form.repoUrl(), daemon_->url(QStringLiteral("missing.git")));
    QCOMPARE(form.destinationPath(), parent);

    // A new attempt takes the error away at once; an existing folder of the
    // same name is git's to refuse.
    form.setRepoUrl(daemon_->url(QStringLiteral("site.git")));
    GitSandbox::write(parent + QStringLiteral("/site/keep.txt"), "mine");
    auto again = form.cloneTask();
    QVERIFY(!form.hasError());
    QVERIFY(form.progressText().isEmpty());
    zorva::test::wait(std::move(again));
    QVERIFY2(form.cloneErrorText().contains(QStringLiteral("already exists")), qPrintable(form.cloneErrorText()));
    QCOMPARE(completed, 0);

    // A relative parent never reaches git: it would land wherever the app started.
    form.setDestinationPath(QStringLiteral("~/Developer"));
    zorva::test::wait(form.cloneTask());
    QCOMPARE(form.cloneErrorText(), CloneForm::relativeParentError);
    QVERIFY(!QDir(QDir::currentPath() + QStringLiteral("/~")).exists());
    QCOMPARE(completed, 0);
  }

  void cloneOutlivesItsSheet() {
    QObject owner;
    QPointer<CloneRepoSheetModel> form = new CloneRepoSheetModel(deps(), &owner);
    const QString parent = sandbox_->folder(QStringLiteral("outlives"));
    form->present(parent);
    form->setRepoUrl(daemon_->url(QStringLiteral("site.git")));
    QString done;
    connect(form, &CloneForm::completed, this, [&](const QString& path) { done = path; });
    form->clone();
    QVERIFY(form->isCloning());
    form->release();  // the sheet went away
    QCoreApplication::processEvents();
    QVERIFY(form);
    QVERIFY(zorva::test::spinUntil([&] { return form.isNull(); }, 20000));
    QCOMPARE(done, parent + QStringLiteral("/site"));
    // An idle form goes at once.
    QPointer<CloneRepoSheetModel> idle = new CloneRepoSheetModel(deps(), &owner);
    idle->release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(idle.isNull());
  }

  // ---- the import sheet ----------------------------------------------

  void importModesAndHosts() {
    GitSandbox::write(sandbox_->home() + QStringLiteral("/.ssh/config"),
                      "Host work\n  HostName srv1\nHost alias\n  User me\n");
    ImportProjectSheetModel form(deps());
    form.present();
    QCOMPARE(form.mode(), QStringLiteral("clone"));
    QVERIFY(!form.isAuthenticated());
    QCOMPARE(form.sshHostsModel()->count(), 2);
    QCOMPARE(form.sshHostsModel()->rows().first().value(QStringLiteral("hostname")).toString(), QStringLiteral("srv1"));
    form.setRepoUrl(QStringLiteral("https://github.com/me/x.git"));
    form.setMode(QStringLiteral("ssh"));
    QCOMPARE(form.repoUrl(), QStringLiteral("https://github.com/me/x.git"));  // one address for both clone modes
    form.useSshHost(QStringLiteral("srv1"));
    QCOMPARE(form.repoUrl(), QStringLiteral("git@srv1:"));
    QVERIFY(form.showsCloneButton());
    form.setMode(QStringLiteral("open"));
    QVERIFY(!form.showsCloneButton());
    form.setMode(QStringLiteral("bogus"));
    QCOMPARE(form.mode(), QStringLiteral("open"));

    // The open mode: a chosen folder is ready at once; a cancel keeps the sheet.
    QStringList events;
    connect(&form, &CloneForm::completed, this, [&](const QString& path) { events << path; });
    connect(&form, &CloneForm::dismissRequested, this, [&] { events << QStringLiteral("dismiss"); });
    form.pickFolder();
    QVERIFY(events.isEmpty());
    picker_.answer = QStringLiteral("/home/me/project");
    form.pickFolder();
    QCOMPARE(events, (QStringList{QStringLiteral("/home/me/project"), QStringLiteral("dismiss")}));
    QFile::remove(sandbox_->home() + QStringLiteral("/.ssh/config"));
  }

  void repositoryFilter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty: all") << "" << QStringList{"me/Alpha", "me/beta", "team/gamma"};
    QTest::newRow("name, any case") << "ALP" << QStringList{"me/Alpha"};
    QTest::newRow("owner") << "me/" << QStringList{"me/Alpha", "me/beta"};
    QTest::newRow("description, any case") << "сайт" << QStringList{"team/gamma"};
    QTest::newRow("clone address is not searched") << "example" << QStringList{};
    QTest::newRow("language is not searched") << "rust" << QStringList{};
    QTest::newRow("a space is a letter") << " " << QStringList{"team/gamma"};
  }
  void repositoryFilter() {
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    const QList<GitHubRepo> repos{
        {QStringLiteral("me/Alpha"), QStringLiteral("https://example.org/a.git"), QString(), QStringLiteral("Rust"), false},
        {QStringLiteral("me/beta"), QStringLiteral("https://example.org/b.git"), QString(), QString(), true},
        {QStringLiteral("team/gamma"), QStringLiteral("https://example.org/c.git"), QStringLiteral("Наш САЙТ"), QString(),
         false}};
    QCOMPARE(names(githubrepos::filter(repos, search)), expected);
  }

  void repositoryReplies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");  // "name|url|description|language|private"; "none" when refused
    QTest::newRow("full and sparse entries")
        << QByteArray(R"([{"full_name":"a/b","clone_url":"u1","description":"d","language":"Go","private":true},)"
                      R"({"full_name":"a/c","clone_url":"u2","description":null,"language":null}])")
        << QStringList{"a/b|u1|d|Go|1", "a/c|u2|||0"};
    QTest::newRow("entries without a name or address are left out")
        << QByteArray(R"([{"full_name":"a/b"},{"clone_url":"u"},{"full_name":1,"clone_url":"u"},)"
                      R"({"full_name":"a/d","clone_url":"u4","private":"yes"}])")
        << QStringList{"a/d|u4|||0"};
    QTest::newRow("GitHub's error object") << QByteArray(R"({"message":"Bad credentials"})") << QStringList{"none"};
    QTest::newRow("an array with a non-object") << QByteArray(R"([{"full_name":"a/b","clone_url":"u"},2])")
                                                << QStringList{"none"};
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList{"none"};
    QTest::newRow("empty array") << QByteArray("[]") << QStringList{};
  }
  void repositoryReplies() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const auto parsed = githubrepos::parse(body);
    QStringList got;
    if (!parsed) got << QStringLiteral("none");
    else
      for (const GitHubRepo& r : *parsed)
        got << QStringList{r.fullName, r.cloneUrl, r.description, r.language, r.isPrivate ? "1" : "0"}.join('|');
    QCOMPARE(got, expected);
  }

  // The list against the stand-in, with the token git's credential store holds.
  void repositoryListRequest() {
    StandInServer server;
    QVERIFY(server.listen());
    GitHubStandIn github(server, server);
    github.repos.insert(QStringLiteral("gho_token1"), repoJson(10));
    const QString store = sandbox_->root() + QStringLiteral("/credentials");
    GitSandbox::write(store, QStringLiteral("http://%1:gho_token1@127.0.0.1:%2\n")
                                 .arg(GitHubAuthService::credentialUser)
                                 .arg(server.port())
                                 .toUtf8());
    QFile config(sandbox_->globalConfig());
    QVERIFY(config.open(QIODevice::Append));
    config.write(QStringLiteral("[credential]\n\thelper = store --file=%1\n").arg(store).toUtf8());
    config.close();

    GitHubAuthService::Dependencies authDeps;
    authDeps.config.webBase = server.origin();
    authDeps.config.apiBase = server.origin();
    GitHubAuthService auth(authDeps);
    QVERIFY(zorva::test::spinUntil([&] { return !auth.isRestoring(); }, 10000));
    QVERIFY(auth.isAuthenticated());

    QNetworkAccessManager network;
    CloneSheetDependencies d = deps();
    d.github = &auth;
    d.githubConfig = authDeps.config;
    d.network = &network;
    ImportProjectSheetModel form(d);
    QVERIFY(form.isAuthenticated());
    form.present();
    QVERIFY(zorva::test::spinUntil([&] { return form.githubRepos().size() == 10 && !form.isLoadingRepos(); }, 10000));
    QCOMPARE(github.repoListRequests(), 1);
    QCOMPARE(github.lastRepoListQuery(), QStringLiteral("sort=updated&per_page=30"));
    QCOMPARE(github.lastRepoListAccept(), QByteArray("application/json"));
    const auto request = server.requests().last();
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer gho_token1"));

    // Eight rows at most; a search brings the ninth in; a row fills the address.
    QCOMPARE(shownRows(form).size(), 8);
    QCOMPARE(shownRows(form).first(), QStringLiteral("me/repo-1"));
    form.setRepoSearchText(QStringLiteral("REPO-9"));
    QCOMPARE(shownRows(form), QStringList{QStringLiteral("me/repo-9")});
    form.setRepoSearchText(QStringLiteral("компании"));
    QCOMPARE(shownRows(form), QStringList{QStringLiteral("me/repo-3")});
    form.setRepoUrl(QStringLiteral("https://gitlab.com/x/y"));
    form.chooseRepository(QStringLiteral("me/repo-3"));
    QCOMPARE(form.repoUrl(), QStringLiteral("https://github.example/me/repo-3.git"));
    QCOMPARE(form.repoSearchText(), QStringLiteral("компании"));
    QCOMPARE(form.mode(), QStringLiteral("clone"));
    form.setRepoSearchText(QStringLiteral("nothing like it"));
    QCOMPARE(form.repositoriesModel()->count(), 0);

    // A token GitHub refuses: no rows, no spinner, nothing said.
    github.repos.clear();
    ImportProjectSheetModel refused(d);
    refused.present();
    QVERIFY(zorva::test::spinUntil([&] { return github.repoListRequests() == 2 && !refused.isLoadingRepos(); }, 10000));
    QVERIFY(refused.githubRepos().isEmpty());
    QCOMPARE(refused.repositoriesModel()->count(), 0);
    QVERIFY(!refused.hasError());

    // Signed out: no request at all.
    auth.disconnectAccount();
    ImportProjectSheetModel signedOut(d);
    signedOut.present();
    // Signed out, nothing starts: a loading would have begun by now (above, it did).
    zorva::test::deliverQueued();
    QVERIFY(!signedOut.isLoadingRepos());
    QCOMPARE(github.repoListRequests(), 2);
  }
};

ZORVA_TEST_MAIN(TestCloneSheets)
#include "tst_clone_sheets.moc"
