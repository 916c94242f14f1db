#pragma once

#include "chat/ChatFrames.h"
#include "chatviewmodel/StreamTarget.h"

#include <memory>

namespace zorva {

// Where the streamed events of the chat socket are applied to the transcript.
//
// ChatViewModel installs itself as the chat service's one event receiver; each
// event is re-posted onto the main thread and handed to
// ChatViewModel::handleSocketEvent(), which forwards it here. The handler owns
// the streaming-only state (text and thinking buffers and their flush beat,
// tool placeholders, artifact and web-search buffers, reconnect replay, the
// watchdogs) and writes the screen state through the view model's
// StreamScreen face and its messages() list model. The list model announces one row per
// edit (modifyLast/modifyById), so a streamed chunk never resets the list.
class ChatStreamHandling {
 public:
  virtual ~ChatStreamHandling() = default;
  virtual void handleSocketEvent(const SocketEvent& event) = 0;
  // A send appended its two local messages and set isGenerating (before any
  // upload); the generation belongs to the chat open at that moment.
  virtual void generationStarted() {}
  // The user stopped the generation; the view model has already reset its
  // visible state and sent the abort frame.
  virtual void generationStopped() {}
  // The service deleted this chat: a generation of it is let go, and nothing
  // of it is shown or cached any more.
  virtual void chatDeleted(qint64 chatId) { (void)chatId; }
  // A recovery found the generation over (or lost) and put the service's
  // transcript on screen: the generation in flight is let go without caching.
  virtual void generationRecovered() {}
  // The screen is about to show another chat (or a new one): a generation on
  // it moves to its parked copy, even when the lists happen to be equal.
  virtual void screenWillChange() {}
  // The screen shows another chat (or the new-chat state).
  virtual void screenChatChanged() {}
};

// Makes the handler every new view model starts with. Defined next to the
// handler; a view model without one drops events (see ChatViewModel.cpp).
std::unique_ptr<ChatStreamHandling> makeChatStreamHandler(StreamTarget target);

}  // namespace zorva
