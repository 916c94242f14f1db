#pragma once

// Real temporary repositories for the git tests, with a home folder, a global
// configuration and an identity of their own: no test reads or changes the
// developer's git settings.

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "support/TestSupport.h"

namespace zorva::test {

class GitSandbox {
 public:
  GitSandbox() {
    home_ = dir_.path() + QStringLiteral("/home");
    QDir().mkpath(home_);
    const QString config = dir_.path() + QStringLiteral("/gitconfig");
    QFile f(config);
    if (f.open(QIODevice::WriteOnly)) {
      f.write(
          "[user]\n\tname = Тестер\n\temail = tester@zorva.local\n[init]\n\tdefaultBranch = main\n"
          "[advice]\n\tdetachedHead = false\n[protocol \"file\"]\n\tallow = always\n");
    }
    qputenv("HOME", home_.toUtf8());
    qputenv("GIT_CONFIG_GLOBAL", config.toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("GIT_DIR");
    qunsetenv("GIT_WORK_TREE");
    globalConfig_ = config;
  }

  QString root() const { return dir_.path(); }
  QString home() const { return home_; }
  QString globalConfig() const { return globalConfig_; }

  // A new folder under the sandbox.
  QString folder(const QString& name) const {
    const QString path = dir_.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
  }

  // Runs git synchronously (tests only); returns standard output.
  static QString git(const QString& dir, const QStringList& args, int* exitCode = nullptr,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("git"), args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  static void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
  }

  // Commits "theirs" to `file` on a new branch "other" and "ours" on main, so
  // merging "other" into main stops with a conflict in `file`.
  static void divergeOn(const QString& repo, const QString& file) {
    auto run = [&](QStringList args) { git(repo, args); };
    run({QStringLiteral("checkout"), QStringLiteral("-qb"), QStringLiteral("other")});
    write(repo + QLatin1Char('/') + file, "theirs\n");
    run({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("theirs")});
    run({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
    write(repo + QLatin1Char('/') + file, "ours\n");
    run({QStringLiteral("commit"), QStringLiteral("-qam"), QStringLiteral("ours")});
  }

  // A repository with one commit of `a.txt`, made long ago: the log shows a
  // commit's age ("5 seconds ago"), and a fresh commit's would change between
  // two refreshes of a slow run.
  QString repoWithCommit(const QString& name) const {
    const QString path = folder(name);
    git(path, {QStringLiteral("init"), QStringLiteral("-q")});
    write(path + QStringLiteral("/a.txt"), "one\n");
    git(path, {QStringLiteral("add"), QStringLiteral("a.txt")});
    QProcessEnvironment dated = QProcessEnvironment::systemEnvironment();
    dated.insert(QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("2001-02-03T04:05:06Z"));
    dated.insert(QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("2001-02-03T04:05:06Z"));
    git(path, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("first")}, nullptr, dated);
    return path;
  }

 private:
  QTemporaryDir dir_;
  QString home_;
  QString globalConfig_;
};

// git's own daemon on loopback, serving the bare repositories of one folder
// as git://127.0.0.1:<port>/<name>.
class GitDaemon {
 public:
  ~GitDaemon() { stop(); }

  bool start(const QString& base) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) return false;
    port_ = probe.serverPort();
    probe.close();
    process_.start(QStringLiteral("git"),
                   {QStringLiteral("daemon"), QStringLiteral("--reuseaddr"), QStringLiteral("--export-all"),
                    QStringLiteral("--base-path=") + base, QStringLiteral("--listen=127.0.0.1"),
                    QStringLiteral("--port=%1").arg(port_), base});
    if (!process_.waitForStarted()) return false;
    return spinUntil(
        [&] {
          QTcpSocket s;
          s.connectToHost(QHostAddress::LocalHost, port_);
          return s.waitForConnected(200);
        },
        10000);
  }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
  }
  QString url(const QString& name) const { return QStringLiteral("git://127.0.0.1:%1/%2").arg(port_).arg(name); }

 private:
  QProcess process_;
  quint16 port_ = 0;
};

}  // namespace zorva::test
