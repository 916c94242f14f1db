/*
 * Keeps one record of a running generation in the user defaults, so that it outlives the process,
 * and works out later what became of it. markStarted writes the record and markCompleted removes
 * it, and recoverIfNeeded takes a record that vanished during its wait as the sign that the stream
 * resumed. Recovery tries the record's age first, then a wait for the socket, and only then asks
 * the server for its messages.
 */
#include "chat/GenerationStateManager.h"

#include "platform/Clock.h"
#include "chat/ChatService.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace zorva {

PendingGeneration PendingGeneration::fromJson(const json::Object& o) {
  PendingGeneration p;
  p.chatId = o.required<qint64>(QStringLiteral("chatId"));
  p.startedAt = o.required<double>(QStringLiteral("startedAt"));
  p.lastMessageCount = o.required<int>(QStringLiteral("lastMessageCount"));
  p.type = o.required<QString>(QStringLiteral("type"));
  p.chatName = o.optional<QString>(QStringLiteral("chatName"));
  return p;
}

QJsonObject PendingGeneration::toJson() const {
  return json::Writer()
      .set(QStringLiteral("chatId"), chatId)
      .set(QStringLiteral("startedAt"), startedAt)
      .set(QStringLiteral("lastMessageCount"), lastMessageCount)
      .set(QStringLiteral("type"), type)
      .set(QStringLiteral("chatName"), chatName);
}

GenerationStateManager& GenerationStateManager::shared() {
  static GenerationStateManager manager(UserDefaults::standard(), Clock::system());
  return manager;
}

GenerationStateManager::GenerationStateManager(UserDefaults& defaults, Clock& clock)
    : defaults_(defaults), clock_(clock) {}

// Moves the clock's reading to the origin startedAt uses: 978307300 becomes 100. Ages are right
// only while both sides of the subtraction come from here.
double GenerationStateManager::now() const { return clock_.now() - referenceDateOffset; }

void GenerationStateManager::markStarted(qint64 chatId, int messageCount, const QString& type,
                                         const std::optional<QString>& chatName) {
  const PendingGeneration record{chatId, now(), messageCount, type, chatName};
  // There is a single key, so a second start replaces the record of the first.
  defaults_.set(userDefaultsKey, json::encodeBytes(record));
  logLine(u"📌 [GenerationState] Marked started: chatId=%1, type=%2, msgCount=%3", chatId, type, messageCount);
}

void GenerationStateManager::markCompleted() {
  defaults_.remove(userDefaultsKey);
  logLine(QStringLiteral("📌 [GenerationState] Marked completed"));
}

std::optional<PendingGeneration> GenerationStateManager::getPending() const {
  const auto bytes = defaults_.data(userDefaultsKey);
  if (!bytes) return std::nullopt;
  try {
    return json::decodeBytes<PendingGeneration>(*bytes);
  } catch (const json::DecodeError&) {
    return std::nullopt;  // left in place until the next write
  }
}

bool GenerationStateManager::isStale(const PendingGeneration& record) const {
  // An age of exactly 600 seconds is still fresh. A clock set back gives a negative age, which
  // counts as fresh too.
  return now() - record.startedAt > staleThresholdSeconds;
}

QCoro::Task<RecoveryResult> GenerationStateManager::recoverIfNeeded(ChatService& chatService) {
  using K = RecoveryResult::Kind;
  const auto record = getPending();
  if (!record) co_return RecoveryResult{K::nothingToRecover, 0, {}};

  logLine(u"🔄 [GenerationState] Recovery check: chatId=%1, type=%2, age=%3s", record->chatId, record->type,
          QString::number(now() - record->startedAt, 'f', 3));

  if (isStale(*record)) {
    logLine(QStringLiteral("🔄 [GenerationState] Stale generation (>10min), clearing"));
    markCompleted();
    co_return RecoveryResult{K::failed, 0, QStringLiteral("Generation timed out")};
  }

  // The service may be destroyed while this coroutine is suspended; the QPointer then turns null,
  // which the plain reference cannot show.
  QPointer<ChatService> service(&chatService);
  if (chatService.getIsConnected()) {
    logLine(QStringLiteral("🔄 [GenerationState] WebSocket connected, waiting 3s for replay..."));
    co_await clock_.sleep(std::chrono::seconds(3), service);
    if (!getPending()) {
      logLine(QStringLiteral("🔄 [GenerationState] Stream resumed via WebSocket replay"));
      co_return RecoveryResult{K::streamResumed, 0, {}};
    }
  } else {
    logLine(QStringLiteral("🔄 [GenerationState] WebSocket not connected, attempting reconnect..."));
    co_await chatService.reconnectAndWait();
    co_await clock_.sleep(std::chrono::seconds(5), service);
    if (!getPending()) {
      logLine(QStringLiteral("🔄 [GenerationState] Stream resumed after reconnect"));
      co_return RecoveryResult{K::streamResumed, 0, {}};
    }
  }

  // Must come before the next use of chatService, whose reference would dangle if the service went
  // away during the waits.
  if (!service) co_return RecoveryResult{K::failed, 0, QStringLiteral("The chat service is gone")};
  logLine(QStringLiteral("🔄 [GenerationState] No WebSocket replay, trying REST fallback..."));
  QString failure;
  int serverCount = 0;
  try {
    serverCount = static_cast<int>((co_await chatService.getMessages(record->chatId)).size());
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
    if (failure.isEmpty()) failure = QStringLiteral("unknown error");
  }
  if (!failure.isEmpty()) {
    logLine(u"❌ [GenerationState] REST fallback failed: %1", logSnippet(failure));
    // The record stays, unlike in the stale case, so a later call can try again until it is ten
    // minutes old.
    co_return RecoveryResult{K::failed, 0, failure};
  }
  // Only growth counts as completion: with 4 messages recorded, 4 on the server means still
  // running and 5 means completed. The record is kept while running.
  if (record->lastMessageCount >= serverCount) {
    logLine(u"🔄 [GenerationState] Same message count (%1), still in progress", serverCount);
    co_return RecoveryResult{K::stillInProgress, 0, {}};
  }
  logLine(u"🔄 [GenerationState] Server has %1 messages vs %2 local - completed while away!", serverCount,
          record->lastMessageCount);
  markCompleted();
  co_return RecoveryResult{K::completedWhileAway, serverCount, {}};
}

}  // namespace zorva
