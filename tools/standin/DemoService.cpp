#include "DemoService.h"

#include <QJsonObject>

#include "AgentService.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "ChatStreamScripts.h"
#include "ChatViewModelService.h"
#include "GitHubStandIn.h"
#include "MediaServiceStandIn.h"
#include "OrganizationsStandIn.h"
#include "ProjectsServiceStandIn.h"
#include "StandInServer.h"

namespace zorva::standin {

void installDemoService(StandInServer& server) {
  AuthService& accounts = installAuthService(server);
  installOrganizationsService(server, accounts);
  ChatServiceStandIn* chat = installChatService(server);
  installStreamScripts(server);
  ChatViewModelService* storage = installStorageService(server);
  installProjectsService(server, chat, storage);
  installAgentService(server);
  // The media section's gallery: a few pictures, two short videos, three tones.
  MediaServiceStandIn::installDemoGallery(server, *new MediaServiceStandIn(server, &server));
  // GitHub's device sign-in: the user "approves" on the second poll of each flow.
  auto* github = new GitHubStandIn(server, server, &server);
  for (int i = 0; i < 50; ++i)
    github->tokenReplies << GitHubStandIn::error(QStringLiteral("authorization_pending"))
                         << GitHubStandIn::accessToken(QStringLiteral("gho_demo"));
  github->users.insert(QStringLiteral("gho_demo"), QJsonObject{{QStringLiteral("login"), QStringLiteral("demo-user")},
                                                               {QStringLiteral("avatar_url"), QString()}});
  // Dictation: any recording is "recognised" as one fixed sentence; an
  // upload that is not a WAV file is refused as the service would.
  server.route("POST", QStringLiteral("/chats/transcribe"), [](const RecordedRequest& request) {
    if (!request.header("Content-Type").startsWith("multipart/form-data; boundary=") ||
        !request.body.contains("Content-Type: audio/wav\r\n\r\nRIFF"))
      return Reply::json(R"({"error":"expected a WAV file"})", 400);
    return Reply::json(R"({"text":"Привет! Это текст, распознанный стендом."})");
  });
}

}  // namespace zorva::standin
