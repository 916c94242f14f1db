/*
 * The scroll rules as functions without state or side effects. scrollMetrics turns a raw report
 * into the metrics that the other rules read; the caller keeps the flags and times, passes them in
 * and carries out the answer.
 */
#include "transcript/TranscriptScroll.h"

namespace zorva::transcript {

ScrollMetrics scrollMetrics(double contentHeight, double contentY, double containerHeight) {
  // Height 1000, offset 500 and view 400 leave 100 below, which is near the bottom. Content
  // shorter than the view gives a negative value, also near.
  const double below = contentHeight - contentY - containerHeight;
  return {contentHeight, containerHeight, below < nearBottomDistance, below};
}

bool textArrivingOutOfView(bool isGenerating, bool initialScrollDone, const std::optional<ScrollMetrics>& last) {
  return isGenerating && initialScrollDone && last && last->containerHeight > 0 && last->hiddenBelow > endInViewSlack;
}

TrackerDecision trackGeometry(const std::optional<ScrollMetrics>& previous, const ScrollMetrics& next,
                              const TrackerState& state) {
  TrackerDecision d;
  if (previous && *previous == next) return d;
  // Reported even before the initial scroll is done, unlike the decisions below.
  if (next.containerHeight > 0 && next.containerHeight != state.viewportHeight)
    d.viewportHeight = next.containerHeight;
  if (!state.initialScrollDone) return d;
  // The earlier metrics decide, because the growth itself may push the end out of range: 295 below
  // plus 20 of growth is 315, yet the end is still followed.
  if (previous && !state.isGenerating && next.contentHeight > previous->contentHeight + followGrowth &&
      previous->isNearBottom) {
    const bool pinnedRecently =
        state.lastScrollToTopTime && state.now - *state.lastScrollToTopTime < pinQuietSeconds;
    d.followEnd = !pinnedRecently;
  }
  if (state.scrollButtonEnabled && state.showScrollToBottom != !next.isNearBottom)
    d.showScrollToBottom = !next.isNearBottom;
  return d;
}

bool shouldScrollToEnd(bool hasMessages, bool force, const std::optional<ScrollMetrics>& last) {
  if (!hasMessages) return false;
  if (force || !last) return true;
  return last->contentHeight > last->containerHeight + followGrowth;
}

std::optional<qint64> pinTarget(const QList<ChatMessage>& messages) {
  if (messages.isEmpty()) return std::nullopt;
  const ChatMessage& last = messages.last();
  if (last.role == ChatMessage::Role::user) return last.id;
  if (messages.size() < 2) return std::nullopt;
  const ChatMessage& before = messages.at(messages.size() - 2);
  if (before.role != ChatMessage::Role::user) return std::nullopt;
  // An answer without content, or with only empty text or other kinds of parts, has not begun.
  if (last.content)
    for (const MessageContent& part : *last.content)
      if (part.kind == MessageContent::Kind::text && !part.value.isEmpty()) return std::nullopt;
  return before.id;
}

}  // namespace zorva::transcript
