#pragma once

#include "chatviewmodel/ChatViewModel.h"
#include "transcript/TranscriptScroll.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace zorva {
class Clock;
}  // namespace zorva

namespace zorva::transcript {

// The automatic scrolling of one shown chat's message list. The list reports
// its geometry and scrolls where this asks; one scroller lives as long as the
// list of one chat (another chat gets a fresh list and a fresh scroller).
class TranscriptScroller : public QObject {
  Q_OBJECT
  Q_PROPERTY(zorva::ChatViewModel* chat READ chat WRITE setChat NOTIFY chatChanged)
  Q_PROPERTY(bool initialScrollDone READ initialScrollDone NOTIFY stateChanged)
  Q_PROPERTY(bool showScrollToBottom READ showScrollToBottom NOTIFY showScrollToBottomChanged)
  // An answer is being generated below the visible area (see textArrivingOutOfView).
  Q_PROPERTY(bool textArrivingBelow READ textArrivingBelow NOTIFY textArrivingBelowChanged)
  Q_PROPERTY(double chatContentOpacity READ chatContentOpacity NOTIFY stateChanged)
 public:
  explicit TranscriptScroller(QObject* parent = nullptr);
  TranscriptScroller(Clock& clock, QObject* parent);

  ChatViewModel* chat() const { return chat_; }
  void setChat(ChatViewModel* chat);
  bool initialScrollDone() const { return initialScrollDone_; }
  bool scrollButtonEnabled() const { return scrollButtonEnabled_; }
  bool showScrollToBottom() const { return showScrollToBottom_; }
  bool textArrivingBelow() const { return textArrivingBelow_; }
  double chatContentOpacity() const { return chatContentOpacity_; }
  double viewportHeight() const { return viewportHeight_; }
  const std::optional<ScrollMetrics>& lastScrollMetrics() const { return lastScrollMetrics_; }

  // The list came on screen: a chat that is generating shows from its top;
  // any other jumps to its end shortly after, once its rows are laid out.
  Q_INVOKABLE void appeared();
  // The list's geometry (content height with margins, offset from the content's top, visible height).
  Q_INVOKABLE void geometryChanged(double contentHeight, double contentY, double containerHeight);
  // The scroll-to-bottom button: an animated scroll to the end; the button hides.
  Q_INVOKABLE void scrollToBottomPressed();

 Q_SIGNALS:
  void chatChanged();
  void stateChanged();
  void showScrollToBottomChanged();
  void textArrivingBelowChanged();
  // Bring the bottom of row `row` to the bottom of the view.
  void scrollToEndRequested(int row, bool animated);
  // Bring the top of row `row` to the top of the view.
  void pinRequested(int row, bool animated);

 private:
  void prepareForChatDisplay();
  void scrollToEnd(bool animated, bool force);
  void messageCountChanged();
  void generatingChanged();
  void pinLater(qint64 id, int delayMs, bool animated);
  bool isGenerating() const;
  void updateTextArrivingBelow();

  Clock& clock_;
  QPointer<ChatViewModel> chat_;
  QMetaObject::Connection countConnection_;
  QMetaObject::Connection generatingConnection_;
  bool initialScrollDone_ = false;
  bool scrollButtonEnabled_ = false;
  bool showScrollToBottom_ = false;
  bool textArrivingBelow_ = false;
  std::optional<bool> pendingShowScrollToBottom_;
  double chatContentOpacity_ = 0;
  double viewportHeight_ = 0;
  bool previousIsGenerating_ = false;
  std::optional<ScrollMetrics> lastScrollMetrics_;
  std::optional<double> lastScrollToTopTime_;
  int knownCount_ = 0;
};

}  // namespace zorva::transcript
