/*
 * Turns a list's geometry reports and a chat's changes into scroll requests, sent as signals that
 * carry a row number. geometryChanged passes the old and new metrics with a snapshot of the flags
 * to trackGeometry and carries out its decision. The first jump and the pins run later through the
 * clock, so they read the chat again when they fire. initialScrollDone_ and scrollButtonEnabled_
 * act as gates: until they are set, geometry is recorded but moves neither the list nor the
 * button.
 */
#include "transcript/TranscriptScroller.h"

#include "chatviewmodel/ChatViewModel.h"
#include "platform/Clock.h"

#include <QTimer>

namespace zorva::transcript {

using namespace std::chrono_literals;

TranscriptScroller::TranscriptScroller(QObject* parent) : TranscriptScroller(Clock::system(), parent) {}
TranscriptScroller::TranscriptScroller(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void TranscriptScroller::setChat(ChatViewModel* chat) {
  if (chat == chat_) return;
  disconnect(countConnection_);
  disconnect(generatingConnection_);
  chat_ = chat;
  if (chat_) {
    // Both baselines are taken from the new chat, so the messages it already has do not count as a
    // change, and an answer already under way is noticed when it ends.
    knownCount_ = chat_->messagesModel()->count();
    previousIsGenerating_ = chat_->isGenerating();
    countConnection_ = connect(chat_->messagesModel(), &ChatMessageListModel::countChanged, this,
                               &TranscriptScroller::messageCountChanged);
    generatingConnection_ =
        connect(chat_, &ChatViewModel::isGeneratingChanged, this, &TranscriptScroller::generatingChanged);
  }
  Q_EMIT chatChanged();
}

bool TranscriptScroller::isGenerating() const { return chat_ && chat_->isGenerating(); }

void TranscriptScroller::updateTextArrivingBelow() {
  // The flag is a cached result: a change of the generating state, the initial scroll or the
  // metrics shows in it only after the next call here.
  const bool now = textArrivingOutOfView(isGenerating(), initialScrollDone_, lastScrollMetrics_);
  if (now == textArrivingBelow_) return;
  textArrivingBelow_ = now;
  Q_EMIT textArrivingBelowChanged();
}

void TranscriptScroller::appeared() {
  if (isGenerating()) {
    // The gates open at once, without the delayed jump to the end.
    chatContentOpacity_ = 1;
    initialScrollDone_ = true;
    scrollButtonEnabled_ = true;
    updateTextArrivingBelow();
    Q_EMIT stateChanged();
    return;
  }
  prepareForChatDisplay();
}

void TranscriptScroller::prepareForChatDisplay() {
  initialScrollDone_ = false;
  scrollButtonEnabled_ = false;
  // Without earlier metrics the next report cannot pass for growth of content, so it does not
  // trigger a follow.
  lastScrollMetrics_.reset();
  lastScrollToTopTime_.reset();
  pendingShowScrollToBottom_.reset();
  chatContentOpacity_ = 1;
  if (showScrollToBottom_) {
    showScrollToBottom_ = false;
    Q_EMIT showScrollToBottomChanged();
  }
  updateTextArrivingBelow();
  Q_EMIT stateChanged();
  clock_.schedule(100ms, this, [this] {
    // Forced, so the jump happens even if the metrics reported by now say that the content fits.
    // The gate opens after it, and the button's gate 300 ms later, 400 ms after the start.
    scrollToEnd(false, true);
    initialScrollDone_ = true;
    updateTextArrivingBelow();
    Q_EMIT stateChanged();
    clock_.schedule(300ms, this, [this] {
      scrollButtonEnabled_ = true;
      Q_EMIT stateChanged();
    });
  });
}

void TranscriptScroller::scrollToEnd(bool animated, bool force) {
  // No chat counts as no messages, so row -1 is never requested.
  const int count = chat_ ? chat_->messagesModel()->count() : 0;
  if (!shouldScrollToEnd(count > 0, force, lastScrollMetrics_)) return;
  Q_EMIT scrollToEndRequested(count - 1, animated);
}

void TranscriptScroller::geometryChanged(double contentHeight, double contentY, double containerHeight) {
  const ScrollMetrics next = scrollMetrics(contentHeight, contentY, containerHeight);
  if (lastScrollMetrics_ && *lastScrollMetrics_ == next) return;
  TrackerState state;
  state.viewportHeight = viewportHeight_;
  state.initialScrollDone = initialScrollDone_;
  state.scrollButtonEnabled = scrollButtonEnabled_;
  state.lastScrollToTopTime = lastScrollToTopTime_;
  state.now = clock_.now();
  state.isGenerating = isGenerating();
  // Judged against what is about to be shown, not only what is shown now.
  state.showScrollToBottom = pendingShowScrollToBottom_.value_or(showScrollToBottom_);
  // The new metrics are stored before anything is emitted or requested, so a nested report
  // compares itself with these and not with older ones.
  const std::optional<ScrollMetrics> previous = std::exchange(lastScrollMetrics_, next);
  const TrackerDecision d = trackGeometry(previous, next, state);
  updateTextArrivingBelow();
  if (d.viewportHeight) {
    viewportHeight_ = *d.viewportHeight;
    Q_EMIT stateChanged();
  }
  // The button's decision is recorded before following the end: the jump
  // reports new geometry re-entrantly, and its decision (taken at the end)
  // must be the one that stays, not this one taken before the jump.
  if (d.showScrollToBottom) {
    // Applied on the next turn, so a scroll this very change caused can settle
    // first; a later decision before then replaces an earlier one.
    const bool scheduled = pendingShowScrollToBottom_.has_value();
    pendingShowScrollToBottom_ = *d.showScrollToBottom;
    if (!scheduled) {
      QTimer::singleShot(0, this, [this] {
        // The decision may have been withdrawn meanwhile, by a press of the button or by preparing
        // the display anew.
        if (!pendingShowScrollToBottom_) return;
        const bool wanted = *std::exchange(pendingShowScrollToBottom_, std::nullopt);
        if (showScrollToBottom_ == wanted) return;
        showScrollToBottom_ = wanted;
        Q_EMIT showScrollToBottomChanged();
      });
    }
  }
  if (d.followEnd) scrollToEnd(false, false);
}

void TranscriptScroller::scrollToBottomPressed() {
  scrollToEnd(true, true);
  // Comes after the request, since a geometry report made during it can record a decision that
  // would bring the button back.
  pendingShowScrollToBottom_.reset();
  if (showScrollToBottom_) {
    showScrollToBottom_ = false;
    Q_EMIT showScrollToBottomChanged();
  }
}

void TranscriptScroller::messageCountChanged() {
  if (!chat_) return;
  const int count = chat_->messagesModel()->count();
  if (count == knownCount_) return;
  knownCount_ = count;
  const std::optional<qint64> target = pinTarget(chat_->messagesModel()->messages());
  if (!target) return;
  // The quiet time starts now and not when the pins fire, so growth in the first 50 ms does not
  // pull the list to its end.
  lastScrollToTopTime_ = clock_.now();
  pinLater(*target, 50, false);
  pinLater(*target, 200, true);
}

void TranscriptScroller::pinLater(qint64 id, int delayMs, bool animated) {
  clock_.schedule(std::chrono::milliseconds(delayMs), this, [this, id, animated] {
    if (!chat_) return;
    // The id is looked up when the timer fires, because rows may have moved since; a message that
    // is gone asks for nothing.
    const int row = chat_->messagesModel()->indexOfId(id);
    if (row >= 0) Q_EMIT pinRequested(row, animated);
  });
}

void TranscriptScroller::generatingChanged() {
  const bool now = isGenerating();
  // Only the change from generating to idle opens the gates, so a display still waiting for its
  // first jump counts as positioned from here on.
  if (previousIsGenerating_ && !now) {
    chatContentOpacity_ = 1;
    initialScrollDone_ = true;
    scrollButtonEnabled_ = true;
    Q_EMIT stateChanged();
  }
  previousIsGenerating_ = now;
  updateTextArrivingBelow();
}

}  // namespace zorva::transcript
