#pragma once

// Real temporary repositories for the git tests, with a home folder, a global
// configuration and an identity of their own: no test reads or changes the
// developer's git settings.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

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
  static QString git(const QString& dir, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setWorkingDirectory(dir);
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

  // A repository with one commit of `a.txt`.
  QString repoWithCommit(const QString& name) const {
    const QString path = folder(name);
    git(path, {QStringLiteral("init"), QStringLiteral("-q")});
    write(path + QStringLiteral("/a.txt"), "one\n");
    git(path, {QStringLiteral("add"), QStringLiteral("a.txt")});
    git(path, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("first")});
    return path;
  }

 private:
  QTemporaryDir dir_;
  QString home_;
  QString globalConfig_;
};

}  // namespace zorva::test
