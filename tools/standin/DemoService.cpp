#include "DemoService.h"

#include "AgentService.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "ChatStreamScripts.h"
#include "ChatViewModelService.h"
#include "ProjectsServiceStandIn.h"
#include "StandInServer.h"

namespace zorva::standin {

void installDemoService(StandInServer& server) {
  installAuthService(server);
  ChatServiceStandIn* chat = installChatService(server);
  installStreamScripts(server);
  ChatViewModelService* storage = installStorageService(server);
  installProjectsService(server, chat, storage);
  installAgentService(server);
}

}  // namespace zorva::standin
