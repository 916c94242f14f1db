#include "chatviewmodel/ChatStreamHandling.h"

namespace zorva {

// No stream handling yet: events reach the view model and stop there.
std::unique_ptr<ChatStreamHandling> makeChatStreamHandler(ChatViewModel&) { return nullptr; }

}  // namespace zorva
