#pragma once

// The settings window's model over the real session view model, the shared
// API client and the loopback stand-in's accounts and organizations; only the
// clock is fake, so the 2 s marks and the 0.3 s after a sign-out pass at once.

#include "AuthService.h"
#include "OrganizationsStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "app/AuthSettingsSession.h"
#include "app/AuthViewModel.h"
#include "organizations/OrganizationManager.h"
#include "platform/UserDefaults.h"
#include "settingsviewmodel/OrganizationAdmin.h"
#include "settingsviewmodel/SettingsWindowModel.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QJsonArray>

namespace zorva::test {

struct SettingsFixture {
  standin::StandInServer server;
  standin::AuthService* accounts = nullptr;
  standin::OrganizationsStandIn* organizations = nullptr;
  FakeClock clock;
  std::unique_ptr<AuthViewModel> auth;
  std::unique_ptr<AuthSettingsSession> session;
  std::unique_ptr<SettingsWindowModel> model;

  // Before the shared API client is first used.
  bool listen() {
    if (!server.listen()) return false;
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
    return true;
  }

  static QJsonObject member(const QString& id, const QString& email, const QString& role, const QString& orgId) {
    return {{"id", id}, {"email", email}, {"role", role}, {"organizationId", orgId}};
  }

  // The signed-in user, a member of "org-1" (Команда, with three members) in
  // `role`, and of "org-2" as a plain member; `current` is the account in use.
  void start(const QString& role = QStringLiteral("OWNER"), const std::optional<QString>& current = QStringLiteral("org-1"),
             const QString& orgName = QStringLiteral("Команда")) {
    server.clearRoutes();
    accounts = &standin::installAuthService(server);
    organizations = &standin::installOrganizationsService(server, *accounts);
    const QString me = QStringLiteral("anna@zorva.ru");
    const QJsonArray team{member("m-me", me, role, "org-1"), member("m-bob", "bob@zorva.ru", "MEMBER", "org-1"),
                          member("m-eve", "eve@zorva.ru", role == "OWNER" ? "INVITED" : "OWNER", "org-1")};
    QJsonObject user = standin::AuthService::demoUser(me);
    user.insert("organizationMembers",
                QJsonArray{standin::OrganizationsStandIn::membership("org-1", orgName, role, me, team),
                           standin::OrganizationsStandIn::membership("org-2", "Второй", "MEMBER", me, {}),
                           standin::OrganizationsStandIn::membership("org-3", "Ждёт", "INVITED", me, {})});
    OrganizationManager::shared().reset();
    if (current) OrganizationManager::shared().switchToOrganization(*current);
    APIClient::shared().setAuthToken(accounts->openSession(user));
    AuthViewModel::Dependencies d;
    d.startLaunchCheck = false;
    auth = std::make_unique<AuthViewModel>(std::move(d));
    test::wait(auth->checkAuth(false));
    session = std::make_unique<AuthSettingsSession>(*auth);
    SettingsWindowModel::Dependencies deps;
    deps.session = session.get();
    deps.clock = &clock;
    deps.appVersion = QStringLiteral("2.1.0 (57)");
    model = std::make_unique<SettingsWindowModel>(deps);
    server.clearRequests();
  }

  void stop() {
    model.reset();
    session.reset();
    auth.reset();
    OrganizationManager::shared().reset();
  }

  OrganizationAdmin& admin() { return *model->admin(); }

  // "METHOD /path?query" of every request but the user record's.
  QStringList calls() const {
    QStringList out;
    for (const auto& r : server.requests()) {
      if (r.endpoint == QLatin1String("/user") && r.method == "GET") continue;
      out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.rawPath.mid(standin::StandInServer::apiPrefix.size()) +
                 (r.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + r.rawQuery);
    }
    return out;
  }
  int userRefreshes() const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.endpoint == QLatin1String("/user") && r.method == "GET";
    return n;
  }
};

}  // namespace zorva::test
