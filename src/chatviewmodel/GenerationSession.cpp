/*
 * Routes reads and edits of a running generation's messages to the screen's list model or, after a
 * chat switch, to a copy parked under the owner chat's id. transcript() makes that choice and is
 * called first; its result is then passed to count, at, edit and append. It holds a pointer into
 * the shared parked map, so it has to be taken afresh after park, adoptCreatedChat, close or
 * release. liveHoldsGeneration_ tells park whether the screen still has messages to copy.
 */
#include "chatviewmodel/GenerationSession.h"

#include "api/DateFormatters.h"
#include "chatviewmodel/ChatCache.h"
#include "chatviewmodel/ChatMessageListModel.h"
#include "platform/Log.h"

#include <QRandomGenerator>

namespace zorva {

namespace {

bool isAssistant(const ChatMessage& m) {
  return m.role == ChatMessage::Role::ai || m.role == ChatMessage::Role::assistant;
}

}  // namespace

GenerationSession::GenerationSession(StreamTarget target, Clock& clock) : target_(target), clock_(clock) {}

// Scheduled callbacks capture this, so they are cancelled before the session goes away.
GenerationSession::~GenerationSession() {
  for (Timer t : {Timer::flushBeat, Timer::reconnectTimeout, Timer::imageWatchdog}) cancel(t);
}

qint64 GenerationSession::screenKey() const { return target_.screen.activeChat() ? target_.screen.activeChat()->id : -1; }

void GenerationSession::open(qint64 owner) {
  open_ = true;
  owner_ = owner;
  liveHoldsGeneration_ = true;
}

// With owner -1 and a parked copy, announcing chat 42 moves the entry from key -1 to 42, which
// frees -1 for another new chat. Once the owner is known, a further call changes nothing and just
// reports whether a copy is parked.
bool GenerationSession::adoptCreatedChat(qint64 chatId) {
  if (!open_) return false;
  auto& parked = target_.parked;
  if (owner_ != -1) return parked.contains(owner_);
  owner_ = chatId;
  if (!parked.contains(-1)) return false;
  parked.insert(chatId, parked.take(-1));
  return true;
}

void GenerationSession::park() {
  if (!open_ || !liveHoldsGeneration_) return;
  liveHoldsGeneration_ = false;
  auto& parked = target_.parked;
  // An existing copy wins: overwriting it with the screen's messages would lose what the
  // generation has written there.
  if (parked.contains(owner_)) return;
  parked.insert(owner_, target_.screen.messages());
  logLine(u"💾 [ChatViewModel] Saved %1 messages for generating chat %2", target_.screen.messages().size(), owner_);
}

void GenerationSession::close(bool cacheLiveTranscript) {
  const Transcript t = transcript();
  if (open_ && t.parked) {
    // The list is copied first because removing the map entry destroys the one t.parked points to.
    const QList<ChatMessage> parked = *t.parked;
    target_.parked.remove(owner_);
    if (owner_ >= 0) target_.cache.storeMessages(parked, owner_);
  } else if (cacheLiveTranscript) {
    // When the session is not open, owner() is the chat on screen, so close(true) after stop()
    // still caches the shown messages. A new chat (-1) has no id to cache under and is skipped.
    const qint64 chatId = owner();
    if (chatId >= 0) {
      target_.cache.storeMessages(target_.screen.messages(), chatId);
      target_.parked.remove(chatId);
    }
  }
  open_ = false;
  liveHoldsGeneration_ = false;
}

void GenerationSession::release() {
  if (open_) target_.parked.remove(owner_);
  open_ = false;
  liveHoldsGeneration_ = false;
}

// ---- the transcript ----

GenerationSession::Transcript GenerationSession::transcript() {
  if (open_) {
    auto& parked = target_.parked;
    if (auto it = parked.find(owner_); it != parked.end()) return {&it.value()};
    // Finding no parked copy means the screen has the messages, and noting that here lets the next
    // park() copy them again.
    liveHoldsGeneration_ = true;
  }
  return {};
}

int GenerationSession::count(const Transcript& t) const {
  return t.parked ? static_cast<int>(t.parked->size()) : target_.screen.messagesModel()->count();
}

const ChatMessage& GenerationSession::at(const Transcript& t, int row) const {
  return t.parked ? t.parked->at(row) : target_.screen.messagesModel()->at(row);
}

QList<MessageContent> GenerationSession::partsAt(const Transcript& t, int row) const {
  return at(t, row).content.value_or(QList<MessageContent>());
}

// A message without content gets an empty list first, so fn can add parts to it. A row outside the
// parked copy is ignored.
void GenerationSession::edit(const Transcript& t, int row, const std::function<void(QList<MessageContent>&)>& fn) {
  const auto onMessage = [&fn](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    fn(*m.content);
  };
  if (t.parked) {
    if (row >= 0 && row < t.parked->size()) onMessage((*t.parked)[row]);
    return;
  }
  target_.screen.messagesModel()->editInPlace(row, onMessage);
}

void GenerationSession::replace(const Transcript& t, int row, const QList<MessageContent>& parts) {
  edit(t, row, [&parts](QList<MessageContent>& content) { content = parts; });
}

void GenerationSession::append(const Transcript& t, const ChatMessage& message) {
  if (t.parked)
    t.parked->append(message);
  else
    target_.screen.messagesModel()->append(message);
}

int GenerationSession::lastAssistantIndex(const Transcript& t) const {
  for (int i = count(t) - 1; i >= 0; --i)
    if (isAssistant(at(t, i))) return i;
  return -1;
}

ChatMessage GenerationSession::newAssistantMessage(const QList<MessageContent>& parts) const {
  ChatMessage m;
  // The upper bound is exclusive, so ids run from 1000 to 9999; they are random and can repeat.
  m.id = QRandomGenerator::global()->bounded(1000, 10000);
  m.createdAt = dateformatters::iso8601.string(QDateTime::fromMSecsSinceEpoch(qint64(clock_.now() * 1000.0), Qt::UTC));
  m.chatId = owner();
  m.role = ChatMessage::Role::ai;
  m.content = parts;
  m.usageTokens = 0;
  return m;
}

// ---- timers ----

Clock::TimerId& GenerationSession::id(Timer timer) {
  switch (timer) {
    case Timer::flushBeat: return beat_;
    case Timer::reconnectTimeout: return reconnectTimeout_;
    case Timer::imageWatchdog: break;
  }
  return imageWatchdog_;
}

void GenerationSession::start(Timer timer, std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) {
  cancel(timer);
  id(timer) = clock_.schedule(delay, context, [this, timer, fn = std::move(fn)] {
    // The slot is cleared before fn runs, so fn sees the timer as stopped and can start it again
    // without its new id being wiped afterwards.
    id(timer) = 0;
    fn();
  });
}

void GenerationSession::cancel(Timer timer) {
  Clock::TimerId& slot = id(timer);
  if (slot) clock_.cancel(slot);
  slot = 0;
}

}  // namespace zorva
