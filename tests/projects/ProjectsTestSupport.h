#pragma once

// The projects feature against the loopback stand-in: a real API client and
// the stand-in's projects, chat and storage endpoints; only the clock of the
// view model and the data cache is fake, so the 30 s reuse window passes at once.

#include "ChatServiceStandIn.h"
#include "ChatViewModelService.h"
#include "ProjectsServiceStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "cache/DataCacheManager.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "projectsviewmodel/ProjectsViewModel.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zorva::test {

struct ProjectsFixture {
  // The order of the fields matters when stop() was not called: they are destroyed from the last
  // to the first, so the cache goes before its clock and the services before the server they refer
  // to.
  std::unique_ptr<standin::StandInServer> server;
  std::unique_ptr<standin::ChatServiceStandIn> chat;
  std::unique_ptr<standin::ChatViewModelService> storage;
  std::unique_ptr<standin::ProjectsServiceStandIn> projects;
  std::unique_ptr<APIClient> client;
  FakeClock clock;
  std::unique_ptr<DataCacheManager> cache;

  bool start() {
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
    server = std::make_unique<standin::StandInServer>();
    // On this early return the services, client and cache stay null; stop() may still be called,
    // as resetting a null pointer does nothing.
    if (!server->listen()) return false;
    chat = std::make_unique<standin::ChatServiceStandIn>(*server);
    storage = std::make_unique<standin::ChatViewModelService>(*server, chat.get());
    projects = std::make_unique<standin::ProjectsServiceStandIn>(*server, chat.get(), storage.get());
    client = std::make_unique<APIClient>(AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), server->apiBaseURL()}}),
                                         SecretStore::system(), UserDefaults::standard());
    client->setAuthToken(QStringLiteral("token-A"));
    cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), clock);
    // The cache is built on the standard defaults, which outlive the fixture, so it is emptied
    // before a test uses it.
    cache->clearAll();
    return true;
  }

  void stop() {
    cache.reset();
    client.reset();
    projects.reset();
    storage.reset();
    chat.reset();
    server.reset();
    UserDefaults::standard().remove(APIClient::currentOrganizationKey);
  }

  // The caller owns the view model. Two of them made from one fixture share the client and the
  // cache, and moving `clock` moves time for both the view model and the cache.
  std::unique_ptr<ProjectsViewModel> makeViewModel() {
    ProjectsViewModel::Dependencies deps;
    deps.api = client.get();
    deps.cache = cache.get();
    deps.clock = &clock;
    return std::make_unique<ProjectsViewModel>(deps);
  }

  static void setOrganization(const std::optional<QString>& id) {
    // No value removes the key instead of storing an empty string; a missing key is what stands
    // for the personal account.
    if (id)
      UserDefaults::standard().set(APIClient::currentOrganizationKey, *id);
    else
      UserDefaults::standard().remove(APIClient::currentOrganizationKey);
  }

  // "METHOD /path?query" of every request to the projects, storage and chat
  // endpoints, in order.
  QStringList callLog() const {
    QStringList log;
    for (const auto& r : server->requests()) {
      // Requests to /user are left out, so a position in this list equals one in
      // server->requests() only when no such request was made.
      if (r.endpoint == QLatin1String("/user")) continue;
      log << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.rawPath.mid(standin::StandInServer::apiPrefix.size()) +
                 (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
    }
    return log;
  }

  // A body that is empty, not JSON or not an object gives an empty object, so check the raw body
  // where that difference counts.
  static QJsonObject bodyOf(const standin::RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }
};

}  // namespace zorva::test
