#include "DemoService.h"

#include "ChatServiceStandIn.h"
#include "StandInServer.h"

namespace zorva::standin {

void installDemoService(StandInServer& server) {
  // Without a session the service answers the user record with 401.
  server.route("GET", QStringLiteral("/user"), [](const RecordedRequest&) {
    return Reply::json(R"({"message":"Unauthorized"})", 401);
  });
  installChatService(server);
}

}  // namespace zorva::standin
