#pragma once

#include "json/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class Clock;
class ChatService;
class UserDefaults;

// The generation in flight, kept across restarts.
struct PendingGeneration {
  qint64 chatId = -1;     // -1 until the service created the chat
  double startedAt = 0;   // seconds since 2001-01-01 00:00:00 UTC
  int lastMessageCount = 0;
  QString type;
  std::optional<QString> chatName;

  static PendingGeneration fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const PendingGeneration&) const = default;
};

// What became of the recorded generation.
struct RecoveryResult {
  enum class Kind { completedWhileAway, failed, nothingToRecover, streamResumed, stillInProgress };
  Kind kind = Kind::nothingToRecover;
  int serverMessageCount = 0;  // completedWhileAway
  QString reason;              // failed

  bool operator==(const RecoveryResult&) const = default;
};

// Owns the one stored record of a generation in flight and tells, on
// request, whether it resumed, is still running or completed while away.
class GenerationStateManager {
 public:
  static inline const QString userDefaultsKey = QStringLiteral("com.zorvanet.pendingGeneration");
  static constexpr double staleThresholdSeconds = 600;
  // Seconds from 1970-01-01 to 2001-01-01, the record's time origin.
  static constexpr double referenceDateOffset = 978307200;

  static GenerationStateManager& shared();
  GenerationStateManager(UserDefaults& defaults, Clock& clock);

  void markStarted(qint64 chatId, int messageCount, const QString& type, const std::optional<QString>& chatName);
  void markCompleted();
  std::optional<PendingGeneration> getPending() const;
  bool isStale(const PendingGeneration& record) const;
  // Never throws.
  QCoro::Task<RecoveryResult> recoverIfNeeded(ChatService& chatService);

 private:
  double now() const;
  UserDefaults& defaults_;
  Clock& clock_;
};

}  // namespace zorva
