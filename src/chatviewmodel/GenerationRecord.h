#pragma once

#include "chat/GenerationStateManager.h"

#include <QString>

#include <optional>

namespace zorva {

// The stored record of the chat generation in flight, which a recovery reads
// back after the app was away, and the tracking of its completion notice.
class GenerationRecord {
 public:
  explicit GenerationRecord(GenerationStateManager& state) : state_(state) {}

  std::optional<PendingGeneration> pending() const { return state_.getPending(); }
  void markStarted(qint64 chatId, int messageCount, const QString& type, const std::optional<QString>& chatName) {
    state_.markStarted(chatId, messageCount, type, chatName);
  }
  void markCompleted() { state_.markCompleted(); }
  // The completion notice is no longer wanted (the user stopped the answer,
  // or it ended on screen).
  void clearNoticeTracking();
  GenerationStateManager& state() { return state_; }

 private:
  GenerationStateManager& state_;
};

}  // namespace zorva
