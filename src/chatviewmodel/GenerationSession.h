#pragma once

#include "chat/ChatRecords.h"
#include "chatviewmodel/StreamTarget.h"
#include "platform/Clock.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

namespace zorva {

// The running generation of one chat screen: the chat it belongs to (-1 until
// the service announces a new chat), where its messages are and its timers.
//
// Events carry no chat identity, so the session remembers the owner. While the
// screen shows another chat the generation's messages live in its parked copy
// among the screen's parked transcripts; closing the generation caches
// that copy under its own chat and releases it, so a chat never stays
// "generating".
class GenerationSession {
 public:
  // Where the generation's messages are: the screen's list model, or its
  // parked copy while another chat is open.
  struct Transcript {
    QList<ChatMessage>* parked = nullptr;
    bool isLive() const { return parked == nullptr; }
  };

  // The session's timers; each runs at most once at a time.
  enum class Timer { flushBeat, reconnectTimeout, imageWatchdog };

  GenerationSession(StreamTarget target, Clock& clock);
  ~GenerationSession();
  GenerationSession(const GenerationSession&) = delete;
  GenerationSession& operator=(const GenerationSession&) = delete;

  bool isOpen() const { return open_; }
  qint64 owner() const { return open_ ? owner_ : screenKey(); }
  // The chat the running generation belongs to (-1: not created yet).
  std::optional<qint64> chatId() const { return open_ ? std::optional<qint64>(owner_) : std::nullopt; }
  // The chat shown on screen (-1: a new chat).
  qint64 screenKey() const;

  void open(qint64 owner);
  // The service created the chat of a generation that had none: its parked
  // copy (if any) moves under the new id. Whether the generation is parked.
  bool adoptCreatedChat(qint64 chatId);
  // The screen is about to show something else: a generation shown there
  // moves to its parked copy.
  void park();
  // Ends the generation: a parked copy is cached under its chat and released;
  // with `cacheLiveTranscript` the screen's messages are cached too.
  void close(bool cacheLiveTranscript);
  // Lets the generation go without caching it.
  void release();
  // The user stopped the generation: it is over, and whatever the view model
  // did with its messages stands.
  void stop() { open_ = false; }

  Transcript transcript();
  // Screen state is written only while the generation is the one on screen.
  bool onScreen() { return transcript().isLive(); }
  int count(const Transcript& t) const;
  const ChatMessage& at(const Transcript& t, int row) const;
  QList<MessageContent> partsAt(const Transcript& t, int row) const;
  void edit(const Transcript& t, int row, const std::function<void(QList<MessageContent>&)>& fn);
  void replace(const Transcript& t, int row, const QList<MessageContent>& parts);
  void append(const Transcript& t, const ChatMessage& message);
  int lastAssistantIndex(const Transcript& t) const;  // role ai or assistant
  // A new answer of the generation's chat holding `parts`.
  ChatMessage newAssistantMessage(const QList<MessageContent>& parts) const;

  // `fn` runs after `delay` unless the timer is started again or cancelled
  // first, or `context` is gone; the timer counts as stopped when it runs.
  void start(Timer timer, std::chrono::milliseconds delay, QObject* context, std::function<void()> fn);
  void cancel(Timer timer);
  bool isPending(Timer timer) const { return id(timer) != 0; }

 private:
  Clock::TimerId& id(Timer timer);
  Clock::TimerId id(Timer timer) const { return const_cast<GenerationSession*>(this)->id(timer); }

  StreamTarget target_;
  Clock& clock_;
  bool open_ = false;
  qint64 owner_ = -1;
  bool liveHoldsGeneration_ = false;
  Clock::TimerId beat_ = 0;
  Clock::TimerId reconnectTimeout_ = 0;
  Clock::TimerId imageWatchdog_ = 0;
};

}  // namespace zorva
