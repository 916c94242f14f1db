#pragma once

#include "chat/ChatRecords.h"

#include <QList>

#include <optional>

namespace zorva::transcript {

// The transcript's last scroll geometry, as the list reports it.
struct ScrollMetrics {
  double contentHeight = 0;
  double containerHeight = 0;
  bool isNearBottom = false;
  // How much content lies below the visible area.
  double hiddenBelow = 0;
  bool operator==(const ScrollMetrics&) const = default;
};

// Less than 300 of content below the visible area counts as "at the end".
inline constexpr double nearBottomDistance = 300;
// Growth must exceed this before the end is followed.
inline constexpr double followGrowth = 10;
// For this long after a sent message was pinned to the top, nothing follows the end.
inline constexpr double pinQuietSeconds = 5;
// The list's bottom margin (16, and the 40 of content margin): with no more
// than this below the visible area, the last row's end is on screen.
inline constexpr double endInViewSlack = 56;

ScrollMetrics scrollMetrics(double contentHeight, double contentY, double containerHeight);

// What one geometry change asks of the transcript.
struct TrackerState {
  double viewportHeight = 0;
  bool initialScrollDone = false;
  bool scrollButtonEnabled = false;
  std::optional<double> lastScrollToTopTime;  // seconds, as Clock::now()
  double now = 0;
  bool isGenerating = false;
  bool showScrollToBottom = false;
};
struct TrackerDecision {
  std::optional<double> viewportHeight;      // the new visible height to store
  bool followEnd = false;                    // jump to the end, without animation
  std::optional<bool> showScrollToBottom;    // the button's new flag
  bool operator==(const TrackerDecision&) const = default;
};
// `previous` is none before the first measurement; unchanged metrics decide nothing.
TrackerDecision trackGeometry(const std::optional<ScrollMetrics>& previous, const ScrollMetrics& next,
                              const TrackerState& state);

// Whether the view should tell that an answer is arriving out of sight: it is
// being generated and the end of the list is below the visible area. Pinning
// a sent question keeps the reader where they are while the answer grows, so
// without this nothing on screen would move. Nothing is told while a shown
// chat is still being positioned.
bool textArrivingOutOfView(bool isGenerating, bool initialScrollDone, const std::optional<ScrollMetrics>& last);

// Whether a scroll to the end should run: never without messages, and, unless
// forced, not when the content already fits the view.
bool shouldScrollToEnd(bool hasMessages, bool force, const std::optional<ScrollMetrics>& last);

// The message to pin to the top of the view after the message count changed:
// the last message when it is the user's; the one before it when that is the
// user's and the last (the answer) has no text yet; none otherwise.
std::optional<qint64> pinTarget(const QList<ChatMessage>& messages);

}  // namespace zorva::transcript
