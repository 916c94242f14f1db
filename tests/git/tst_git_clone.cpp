#include "GitTestSupport.h"
#include "StandInServer.h"
#include "git/GitService.h"
#include "support/TestSupport.h"

using namespace zorva;
using zorva::standin::RecordedRequest;
using zorva::standin::Reply;
using zorva::standin::StandInServer;
using zorva::test::GitSandbox;

class TestGitClone : public QObject {
  Q_OBJECT
 private:
  GitSandbox* sandbox_ = nullptr;
  zorva::test::GitDaemon* daemon_ = nullptr;

  QString served(const QString& name) const { return daemon_->url(name); }

 private Q_SLOTS:
  void initTestCase() {
    sandbox_ = new GitSandbox();
    // A real repository served over git's own protocol on loopback.
    const QString work = sandbox_->repoWithCommit(QStringLiteral("work"));
    for (int i = 0; i < 30; ++i) {
      GitSandbox::write(work + QStringLiteral("/f%1.txt").arg(i), QByteArray(2000, char('a' + i % 26)));
      GitSandbox::git(work, {QStringLiteral("add"), QStringLiteral(".")});
      GitSandbox::git(work, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("c%1").arg(i)});
    }
    const QString base = sandbox_->folder(QStringLiteral("served"));
    GitSandbox::git(base, {QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), work,
                           base + QStringLiteral("/project.git")});
    daemon_ = new zorva::test::GitDaemon();
    QVERIFY(daemon_->start(base));
  }
  void cleanupTestCase() {
    delete daemon_;
    delete sandbox_;
  }

  void clonesWithProgress() {
    QStringList chunks;
    const QString dest = sandbox_->root() + QStringLiteral("/клон");
    GitService::ProgressCallback onProgress = [&chunks](const QString& chunk) { chunks.append(chunk); };
    const auto result =
        zorva::test::wait(GitService::cloneRepo(served(QStringLiteral("project.git")), dest, onProgress));
    QCOMPARE(result, std::nullopt);
    QVERIFY(!chunks.isEmpty());
    const QString all = chunks.join(QString());
    QVERIFY2(all.contains(QStringLiteral("Cloning into")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Receiving objects")), qPrintable(all));
    QVERIFY(QFile::exists(dest + QStringLiteral("/f29.txt")));
    // The clone is a working copy the service reads at once.
    GitService service(dest);
    service.refresh();
    QVERIFY(zorva::test::spinUntil([&] { return !service.isRefreshing(); }, 20000));
    QCOMPARE(service.recentCommits().size(), 15);
    QCOMPARE(service.remoteUrl(), std::optional<QString>(served(QStringLiteral("project.git"))));
  }

  void failuresSayWhat() {
    // A repository that is not there: git's own words, trimmed.
    auto result = zorva::test::wait(GitService::cloneRepo(served(QStringLiteral("missing.git")),
                                                          sandbox_->root() + QStringLiteral("/missing"), {}));
    QVERIFY(result);
    QVERIFY2(result->startsWith(QStringLiteral("Cloning into")) && result->contains(QStringLiteral("fatal:")),
             qPrintable(*result));
    QVERIFY(result->trimmed() == *result);
    // An existing, non-empty destination.
    const QString taken = sandbox_->folder(QStringLiteral("taken"));
    GitSandbox::write(taken + QStringLiteral("/x"), "x");
    result = zorva::test::wait(GitService::cloneRepo(served(QStringLiteral("project.git")), taken, {}));
    QVERIFY(result && result->contains(QStringLiteral("already exists")));
  }

  void neverPrompts() {
    // A server that wants a password: git gives up at once instead of asking.
    StandInServer server;
    QVERIFY(server.listen());
    server.page("GET", QStringLiteral("/private.git/info/refs"), [](const RecordedRequest&) {
      Reply reply = Reply::text("Authentication required", 401);
      reply.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"private\"")));
      return reply;
    });
    const auto result =
        zorva::test::wait(GitService::cloneRepo(server.origin().toString() + QStringLiteral("/private.git"),
                                                sandbox_->root() + QStringLiteral("/private"), {}),
                          30000);
    QVERIFY(result);
    QVERIFY2(result->contains(QStringLiteral("terminal prompts disabled")), qPrintable(*result));
  }

  void optionsCannotBeSmuggled() {
    // A destination that looks like an option is a folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(sandbox_->root());
    const auto result = zorva::test::wait(
        GitService::cloneRepo(served(QStringLiteral("project.git")), QStringLiteral("--no-checkout"), {}));
    QDir::setCurrent(previous);
    QCOMPARE(result, std::nullopt);
    QVERIFY(QFile::exists(sandbox_->root() + QStringLiteral("/--no-checkout/f1.txt")));
    // An address that is not http(s), ssh or git never reaches git.
    const QString marker = sandbox_->root() + QStringLiteral("/ran");
    const auto refused = zorva::test::wait(GitService::cloneRepo(QStringLiteral("--upload-pack=touch ") + marker,
                                                                 sandbox_->root() + QStringLiteral("/x"), {}));
    QCOMPARE(refused, std::optional<QString>(QStringLiteral("Поддерживаются только адреса http(s), ssh и git")));
    QVERIFY(!QFile::exists(marker));
  }

  void acceptedAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://github.com/owner/repo.git" << true;
    QTest::newRow("http") << "http://127.0.0.1:8080/repo.git" << true;
    QTest::newRow("ssh") << "ssh://git@host:22/owner/repo.git" << true;
    QTest::newRow("git") << "git://host/repo.git" << true;
    QTest::newRow("scp form") << "git@github.com:owner/repo.git" << true;
    QTest::newRow("alias form") << "work:owner/repo.git" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://github.com/o/r" << true;
    QTest::newRow("option") << "--upload-pack=touch /tmp/x" << false;
    QTest::newRow("ext transport") << "ext::sh -c touch% /tmp/x" << false;
    QTest::newRow("file") << "file:///tmp/repo" << false;
    QTest::newRow("local path") << "/tmp/repo" << false;
    QTest::newRow("empty") << "" << false;
  }
  void acceptedAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(GitService::isAcceptedCloneUrl(url), accepted);
  }

  void sshHosts_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("expected");  // name=hostname
    QTest::newRow("host name and alias") << "Host work\n  HostName srv1\nHost alias\n  User me\n"
                                         << QStringList{"work=srv1", "alias=alias"};
    QTest::newRow("wildcard block") << "Host work\n\tHostName srv1\nHost *\n  HostName wild\nHost dev-*\n"
                                    << QStringList{"work=srv1"};
    QTest::newRow("case and separators") << "HOST Work\nhostname X\nHost=other\nHost\tthird\n" << QStringList{"Work=X"};
    QTest::newRow("later host name wins") << "Host a\nHostName one\nHostName two\n" << QStringList{"a=two"};
    QTest::newRow("several patterns") << "Host a b\n" << QStringList{"a b=a b"};
    QTest::newRow("host name outside a block") << "HostName lost\nInclude other\nHost a\n" << QStringList{"a=a"};
    QTest::newRow("windows line ends") << "Host work\r\n  HostName srv1\r\n" << QStringList{"work=srv1"};
    QTest::newRow("duplicates") << "Host a\nHost a\n" << QStringList{"a=a", "a=a"};
    QTest::newRow("empty") << "" << QStringList{};
  }
  void sshHosts() {
    QFETCH(QString, config);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const SSHHost& h : GitService::parseSSHConfig(config)) got.append(h.name + QLatin1Char('=') + h.hostname);
    QCOMPARE(got, expected);
  }

  void sshConfigFile() {
    const QString home = sandbox_->folder(QStringLiteral("sshhome"));
    QVERIFY(GitService::readSSHHosts(home).isEmpty());
    GitSandbox::write(home + QStringLiteral("/.ssh/config"), "Host гитхаб\n  HostName github.com\n");
    QCOMPARE(GitService::readSSHHosts(home),
             (QList<SSHHost>{{QStringLiteral("гитхаб"), QStringLiteral("github.com")}}));
    GitSandbox::write(home + QStringLiteral("/.ssh/config"), "Host a\xff\n");
    QVERIFY(GitService::readSSHHosts(home).isEmpty());
  }
};

ZORVA_TEST_MAIN(TestGitClone)
#include "tst_git_clone.moc"
