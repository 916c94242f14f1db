#pragma once

#include "json/Json.h"

#include <QString>

#include <optional>

namespace zorva {

// The record of a chat generation whose end should be announced with a
// desktop notification ("com.zorvanet.pendingTask"). The notifications
// themselves belong to the task-notification manager; the chat screen only
// starts and forgets the tracking.
namespace generationTracking {

inline const QString pendingTaskKey = QStringLiteral("com.zorvanet.pendingTask");

// The stored record. "startedAt" keeps the form earlier versions wrote:
// seconds since 2001-01-01 00:00:00 UTC, as a number.
struct PendingTask {
  qint64 chatId = 0;
  QString type;
  QString chatName;
  double startedAt = 0;

  static PendingTask fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const PendingTask&) const = default;
};

// `startedAt` in seconds since 1970 (the clock's time). A first image, video
// or search generation also asks, once, for leave to show notifications.
void trackGeneration(qint64 chatId, const QString& type, const std::optional<QString>& chatName, double startedAt);
void clearGeneration();
std::optional<PendingTask> pendingTask();

}  // namespace generationTracking

}  // namespace zorva
