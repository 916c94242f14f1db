#pragma once

#include "chat/ChatRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zorva::streaming {

// The artifact being written, as streamed so far: "id", "title" and "text"
// grow piece by piece, any other key ("kind", "version") is replaced whole.
class ArtifactBuffer {
 public:
  void clear() { values_ = {}; }
  bool isEmpty() const { return values_.isEmpty(); }
  const QJsonObject& values() const { return values_; }

  // One "tool_call_args" fragment.
  void addFragment(const QJsonObject& args);
  // The tool end's final content: non-empty texts of "id", "text", "title"
  // and "kind", and "version" whatever its type, replace what was streamed.
  void takeFinal(const QJsonObject& content);

  // The artifact `current` becomes with this buffer; none when neither its
  // id, title nor text would change (a new kind or version alone waits for
  // one of those). An id is taken only once it is complete (36 characters, a
  // UUID's length), so a half-streamed id never replaces the card's.
  // `final`: the tool has ended, so a new kind or version alone is written too
  // (the version names the document the service keeps).
  std::optional<Artifact> apply(const Artifact& current, bool final = false) const;

 private:
  QJsonObject values_;
};

// Writes the buffer into the last artifact part of `parts`; true when it changed.
bool updateLastArtifact(QList<MessageContent>& parts, const ArtifactBuffer& buffer, bool final = false);
// The last artifact part's artifact, if any.
std::optional<Artifact> lastArtifact(const QList<MessageContent>& parts);

// Puts a streamed artifact back into the message it was streamed into when a
// freshly fetched list came without it. Does nothing when the message is not
// in the list or already holds any artifact, so it can run on every refetch.
void restoreArtifactIfNeeded(QList<ChatMessage>& messages, qint64 messageId, const Artifact& artifact);

}  // namespace zorva::streaming
