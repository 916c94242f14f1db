#pragma once

// A fresh home and data folder per case, the stand-in runtime installed as
// the runtime bundle, and readers of what the stand-in recorded.
#include "support/TestSupport.h"
#include "agent/AgentPaths.h"
#include "agent/AgentProvisionService.h"
#include "agent/RuntimeCommands.h"
#include "api/APIClient.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zorva::test {

class AgentHome {
 public:
  AgentHome() : dir_(std::make_unique<QTemporaryDir>()) {
    qputenv("HOME", dir_->path().toUtf8());
    qputenv("XDG_DATA_HOME", (dir_->path() + QStringLiteral("/.local/share")).toUtf8());
  }
  QString path() const { return dir_->path(); }
  QString standinDir() const { return path() + QStringLiteral("/.zudovada-standin"); }

  static QString standinSource() { return (test::sourceDir() + QStringLiteral("/tools/agent-standin")); }

  // Copies the stand-in runtime's files, laid out as the bundle, into `target`.
  static void copyBundleFiles(const QString& target) {
    const QString source = standinSource() + QStringLiteral("/bundle");
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString to = target + file.mid(source.size());
      QDir().mkpath(QFileInfo(to).absolutePath());
      QFile::copy(file, to);
    }
  }

  // The stand-in's "zudovada" and "npx" and nothing of the machine's.
  static ProgramLookup standinPrograms(bool present = true) {
    ProgramLookup::Places places;
    places.folders = present ? QStringList{standinSource() + QStringLiteral("/bin")} : QStringList{};
    places.searchPath = QStringList{};
    return ProgramLookup(places);
  }

  // Copies the stand-in bundle into the agent folder, with the machine's node
  // linked in as the bundle's own.
  void installBundle() const {
    const QString target = AgentPaths::agentDirectory();
    copyBundleFiles(target);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QVERIFY2(!node.isEmpty(), "node is needed for the stand-in runtime");
    QFile::link(node, target + QStringLiteral("/node"));
  }

  void writeScenario(const QJsonObject& scenario, const QString& sessionId = {}) const {
    const QString file = sessionId.isEmpty() ? standinDir() + QStringLiteral("/scenario.json")
                                             : standinDir() + QStringLiteral("/scenarios/") + sessionId +
                                                   QStringLiteral(".json");
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(scenario).toJson());
  }

  QList<QJsonObject> calls() const {
    QList<QJsonObject> out;
    QFile f(standinDir() + QStringLiteral("/calls.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (!line.trimmed().isEmpty()) out.append(QJsonDocument::fromJson(line).object());
    return out;
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

// A fresh home with what the agent's code reads: the settings store, an API
// client (pointed at `apiBaseURL` when given) and the credentials service.
struct AgentEnvironment {
  explicit AgentEnvironment(const QString& apiBaseURL = {},
                            const QString& defaultProxy = QStringLiteral("http://127.0.0.1:9/agent/v1"))
      : defaults(home.path() + QStringLiteral("/defaults.conf")),
        client(AppInfo(apiBaseURL.isEmpty() ? QJsonObject{}
                                            : QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), apiBaseURL}}),
               SecretStore::system(), defaults),
        credentials(client, SecretStore::system(), defaults, defaultProxy) {}

  AgentHome home;
  UserDefaults defaults;
  APIClient client;
  AgentProvisionService credentials;
};

// The proxy credentials in the (private) Secret Service.
inline void setProxyCredential(const QString& account, const std::optional<QString>& value) {
  SecretStore::system()->remove(AgentProvisionService::keychainService, account);
  if (value) SecretStore::system()->write(AgentProvisionService::keychainService, account, value->toUtf8());
}

inline void clearProxyCredentials() {
  for (const QString& account : {AgentProvisionService::tokenAccount, AgentProvisionService::urlAccount,
                                 AgentProvisionService::instanceAccount})
    setProxyCredential(account, std::nullopt);
}

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QJsonObject readObject(const QString& path) { return QJsonDocument::fromJson(readAll(path)).object(); }

// The process id a stand-in wrote into `path`; 0 when there is none.
inline qint64 pidIn(const QString& path) { return readAll(path).trimmed().toLongLong(); }

// Whether process `pid` has ended: it is gone, or only its exit status waits
// for a parent (a zombie).
inline bool processIsGone(qint64 pid) {
  const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.isEmpty()) return true;
  const qsizetype close = stat.lastIndexOf(')');
  return close >= 0 && stat.size() > close + 2 && stat.at(close + 2) == 'Z';
}

inline void writeText(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace zorva::test
