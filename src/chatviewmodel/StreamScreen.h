#pragma once

#include "chat/ChatRecords.h"
#include "chat/WebSearchRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace zorva {

class ChatListModel;
class ChatMessageListModel;
class Clock;

// The artifact finished last while streaming, put back into reloaded lists.
struct StreamedArtifact {
  qint64 messageId = 0;
  Artifact artifact;
};

// What a streamed answer may read and change of the chat screen it shows on,
// and nothing else: the stream handler and its generation session see the
// screen through this, so the view model's other state (composer, models,
// projects, attachments) stays out of their reach.
class StreamScreen {
 public:
  virtual Clock& clock() = 0;

  // The open chat and the chat list (a new chat named by the service is put
  // at the top and opened when the screen still shows the new-chat state).
  virtual const std::optional<Chat>& activeChat() const = 0;
  virtual void setActiveChat(const std::optional<Chat>& chat) = 0;
  virtual const QList<Chat>& chats() const = 0;
  virtual ChatListModel* chatsModel() = 0;

  // The transcript on screen; the stream edits one row at a time.
  virtual ChatMessageListModel* messagesModel() = 0;
  virtual const QList<ChatMessage>& messages() const = 0;

  virtual bool isGenerating() const = 0;
  virtual void setIsGenerating(bool on) = 0;
  virtual const std::optional<QString>& generationError() const = 0;
  virtual void setGenerationError(const std::optional<QString>& text) = 0;
  virtual void stopGenerationHintTimer() = 0;
  virtual void setCurrentToolStatus(const std::optional<QString>& text) = 0;
  virtual void setShowImageSkeleton(bool on) = 0;
  virtual const WebSearchState& webSearchState() const = 0;
  virtual void setWebSearchState(const WebSearchState& state) = 0;
  virtual void setLastStreamedArtifact(const std::optional<StreamedArtifact>& artifact) = 0;

  // The streamed answer's content changed; the transcript follows it.
  virtual int contentUpdateTrigger() const = 0;
  virtual void bumpContentUpdate() = 0;
  // An answer streamed to its end (not stopped, failed or let go).
  virtual void announceAnswerFinished() = 0;

 protected:
  ~StreamScreen() = default;
};

}  // namespace zorva
