#include "DemoService.h"

#include "AgentService.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "ChatStreamScripts.h"
#include "ChatViewModelService.h"
#include "StandInServer.h"

namespace zorva::standin {

void installDemoService(StandInServer& server) {
  installAuthService(server);
  installChatService(server);
  installStreamScripts(server);
  installStorageService(server);
  installAgentService(server);
}

}  // namespace zorva::standin
