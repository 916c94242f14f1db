/*
 * Decides which view each part of a message gets and in what order, without keeping state.
 * shownParts drives it: it branches on the message's role and on whether there is content, asks
 * userPartView or assistantPartView about each part, and drops those that come back as none. Both
 * lean on the address helpers, so a picture, video or music part whose payload gives no address
 * produces no item.
 */
#include "chatviewmodel/PartViews.h"

namespace zorva::transcript {

using Kind = MessageContent::Kind;

// The switch has no default, so a compiler can warn when a new enumerator lacks a name; the last
// return covers values outside the enum.
QString partViewName(PartView view) {
  switch (view) {
    case PartView::none: return QStringLiteral("none");
    case PartView::typingIndicator: return QStringLiteral("typingIndicator");
    case PartView::streamingText: return QStringLiteral("streamingText");
    case PartView::markdown: return QStringLiteral("markdown");
    case PartView::image: return QStringLiteral("image");
    case PartView::userImage: return QStringLiteral("userImage");
    case PartView::video: return QStringLiteral("video");
    case PartView::music: return QStringLiteral("music");
    case PartView::file: return QStringLiteral("file");
    case PartView::artifact: return QStringLiteral("artifact");
    case PartView::thinking: return QStringLiteral("thinking");
    case PartView::fileSkeleton: return QStringLiteral("fileSkeleton");
    case PartView::mediaSkeleton: return QStringLiteral("mediaSkeleton");
    case PartView::searchResults: return QStringLiteral("searchResults");
    case PartView::searchInProgress: return QStringLiteral("searchInProgress");
  }
  return QStringLiteral("none");
}

std::optional<QUrl> mediaUrl(const QString& payload) {
  // "Parses as an address": non-empty and valid in strict mode (no spaces, a
  // scheme or a path); relative text like "photo" still parses, as it would there.
  if (payload.isEmpty()) return std::nullopt;
  const QUrl url(payload, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

std::optional<QUrl> userImageUrl(const QString& payload) {
  if (auto url = mediaUrl(payload)) return url;
  if (payload.startsWith(QLatin1String("file://")) && payload.size() > 7)
    return QUrl::fromLocalFile(payload.mid(7));
  return std::nullopt;
}

double mediaSkeletonHeight(const QString& generatingKind) {
  return generatingKind == QLatin1String("image") ? 300 : 200;
}

PartView assistantPartView(const MessageContent& part, bool streaming) {
  switch (part.kind) {
    case Kind::text:
      // A growing text part keeps its view even while empty; only a finished one disappears for
      // lack of text.
      if (streaming) return PartView::streamingText;
      return part.value.isEmpty() ? PartView::none : PartView::markdown;
    case Kind::image: return mediaUrl(part.value) ? PartView::image : PartView::none;
    case Kind::video: return mediaUrl(part.value) ? PartView::video : PartView::none;
    case Kind::music: return mediaUrl(part.value) ? PartView::music : PartView::none;
    case Kind::file: return PartView::file;
    case Kind::artifact: return PartView::artifact;
    case Kind::thinking: return PartView::thinking;
    case Kind::generating:
      // Any value other than "file", an unknown one included, gets the media placeholder.
      return part.value == QLatin1String("file") ? PartView::fileSkeleton : PartView::mediaSkeleton;
    case Kind::search: return PartView::searchResults;
    case Kind::searchInProgress: return PartView::searchInProgress;
    case Kind::unknown: return PartView::none;
  }
  return PartView::none;
}

PartView userPartView(const MessageContent& part) {
  switch (part.kind) {
    case Kind::file: return PartView::file;
    case Kind::image: return userImageUrl(part.value) ? PartView::userImage : PartView::none;
    default: return PartView::none;
  }
}

QList<ShownPart> shownParts(const ChatMessage& message, bool rowStreaming) {
  QList<ShownPart> shown;
  // A missing content list differs from an empty one, but an answer ends up the same either way: a
  // typing indicator while the row streams, otherwise nothing.
  if (!message.content) {
    if (message.role != ChatMessage::Role::user && rowStreaming)
      shown.append({PartView::typingIndicator, -1, false});
    return shown;
  }
  const QList<MessageContent>& parts = *message.content;
  if (message.role == ChatMessage::Role::user) {
    for (int i = 0; i < parts.size(); ++i)
      if (const PartView v = userPartView(parts.at(i)); v != PartView::none) shown.append({v, i, false});
    return shown;
  }
  // Holds positions in the message's content, so contentIndex stays right although thinking is
  // moved to the front: text, thinking, image gives indexes 1, 0, 2.
  QList<int> others;
  for (int i = 0; i < parts.size(); ++i) {
    if (parts.at(i).kind == Kind::thinking) shown.append({PartView::thinking, i, false});
    else others.append(i);
  }
  if (others.isEmpty()) {
    if (rowStreaming) shown.append({PartView::typingIndicator, -1, false});
    return shown;
  }
  for (int n = 0; n < others.size(); ++n) {
    // "Last" is counted among the non-thinking parts: with text followed by thinking, the text at
    // index 0 is still the streaming one.
    const bool streaming = rowStreaming && n == others.size() - 1;
    const PartView v = assistantPartView(parts.at(others.at(n)), streaming);
    if (v != PartView::none) shown.append({v, others.at(n), streaming});
  }
  return shown;
}

}  // namespace zorva::transcript
