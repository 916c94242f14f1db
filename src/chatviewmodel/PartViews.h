#pragma once

#include "chat/ChatRecords.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zorva::transcript {

// Which view shows one part of a message.
enum class PartView {
  none,
  typingIndicator,   // an answer with nothing but thinking yet, while it streams
  streamingText,     // a text part that is still growing (types in)
  markdown,          // a finished text part
  image,             // an answer's picture
  userImage,         // a picture the user attached
  video,
  music,
  file,
  artifact,
  thinking,
  fileSkeleton,      // a file being generated
  mediaSkeleton,     // any other thing being generated
  searchResults,
  searchInProgress,
};

QString partViewName(PartView view);

// The view of one part of an answer; `streaming` is true only for the last
// non-thinking part of a streaming answer.
PartView assistantPartView(const MessageContent& part, bool streaming);
// The view of one part of a user message (its text goes to the bubble instead).
PartView userPartView(const MessageContent& part);

// The picture address of a user image part: the payload when it parses as an
// address (whatever its scheme), a file address for a "file://" text that
// does not, none otherwise.
std::optional<QUrl> userImageUrl(const QString& payload);
// An answer's picture, video or music address: the payload when it parses.
std::optional<QUrl> mediaUrl(const QString& payload);
// Height of the placeholder of something being generated: taller for a picture.
double mediaSkeletonHeight(const QString& generatingKind);

// One shown item of a message, in display order.
struct ShownPart {
  PartView view = PartView::none;
  int contentIndex = -1;   // the part's place in the message's content; -1 for the typing indicator
  bool streaming = false;
  bool operator==(const ShownPart&) const = default;
};
// The items of a message row. A user row lists its attachments (files and
// pictures, in content order); an answer lists its thinking first, then the
// typing indicator or its other parts. Parts that show nothing are left out.
QList<ShownPart> shownParts(const ChatMessage& message, bool rowStreaming);

}  // namespace zorva::transcript
