#pragma once

// An application object wired to a loopback stand-in, for the shell's tests.
#include "api/APIClient.h"
#include "app/AppShell.h"
#include "app/AppUpdater.h"
#include "app/ReviewManager.h"
#include "chat/ChatTestSupport.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QJsonObject>

#include <memory>

namespace zorva::test {

// Points the service's and the website's addresses at a stand-in on `port`
// of this machine: they are read once, while the application object is
// made, so before it. Returns the stand-in's origin.
inline QByteArray pointAppAtStandIn(quint16 port) {
  const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(port);
  qputenv("ZORVA_API_BASE_URL", origin + "/api/v1");
  qputenv("ZORVA_WEBSITE_URL", origin);
  return origin;
}

struct ShellFixture {
  FakeClock clock;
  std::unique_ptr<APIClient> client;
  std::unique_ptr<ReviewManager> reviews;
  std::unique_ptr<AppUpdater> updater;
  std::unique_ptr<AppShell> shell;

  // `apiBase`: where the session check goes; `launch`: start the first check.
  void make(const QString& apiBase, bool launch = true, const QString& website = QStringLiteral("https://zorva.example")) {
    shell.reset();
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), apiBase}}),
                                         SecretStore::system(), UserDefaults::standard());
    reviews = std::make_unique<ReviewManager>(UserDefaults::standard(), QStringLiteral("1.0.0"), clock);
    updater = std::make_unique<AppUpdater>(AppUpdater::Config{}, clock);
    AppShell::Dependencies d;
    d.auth.client = client.get();
    d.auth.startLaunchCheck = launch;
    d.auth.disconnectChat = [] {};
    d.reviews = reviews.get();
    d.clock = &clock;
    d.updater = updater.get();
    d.apiBaseURL = apiBase;
    d.websiteURL = website;
    shell = std::make_unique<AppShell>(std::move(d));
  }
};

}  // namespace zorva::test
