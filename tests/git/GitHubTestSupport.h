#pragma once

// A GitHub account for the git panel's tests: the service against the GitHub
// stand-in, with a keyring of its own kept in memory.

#include <QHash>
#include <QMutex>

#include "GitHubStandIn.h"
#include "StandInServer.h"
#include "git/GitHubAuthService.h"
#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"

namespace zorva::test {

class MemorySecrets : public SecretStore {
 public:
  std::optional<QByteArray> read(const QString& service, const QString& account) override {
    QMutexLocker lock(&mutex_);
    const auto it = items_.constFind(service + QLatin1Char('/') + account);
    return it == items_.cend() ? std::nullopt : std::optional<QByteArray>(*it);
  }
  WriteResult write(const QString& service, const QString& account, const QByteArray& data) override {
    QMutexLocker lock(&mutex_);
    items_.insert(service + QLatin1Char('/') + account, data);
    return {true, 0};
  }
  void remove(const QString& service, const QString& account) override {
    QMutexLocker lock(&mutex_);
    items_.remove(service + QLatin1Char('/') + account);
  }

 private:
  QMutex mutex_;
  QHash<QString, QByteArray> items_;
};

// The account on `server`'s GitHub stand-in, polling on `clock`, once its
// start-up restore has ended.
inline std::unique_ptr<GitHubAuthService> standInAccount(const standin::StandInServer& server,
                                                         std::shared_ptr<SecretStore> secrets, Clock& clock) {
  GitHubAuthService::Dependencies deps;
  deps.config.webBase = server.origin();
  deps.config.apiBase = server.origin();
  deps.config.clientId = standin::GitHubStandIn::clientId;
  deps.secrets = std::move(secrets);
  deps.clock = &clock;
  deps.copyToClipboard = [](const QString&) {};
  auto auth = std::make_unique<GitHubAuthService>(deps);
  if (!spinUntil([&] { return !auth->isRestoring(); }, 10000)) qFatal("the GitHub account's restore never ended");
  return auth;
}

}  // namespace zorva::test
