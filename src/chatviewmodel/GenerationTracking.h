#pragma once

#include <QString>

#include <optional>

namespace zorva {

// The record of a chat generation whose end should be announced with a
// desktop notification ("com.zorvanet.pendingTask"). The notifications
// themselves belong to the task-notification manager; the chat screen only
// starts and forgets the tracking.
namespace generationtracking {

inline const QString pendingTaskKey = QStringLiteral("com.zorvanet.pendingTask");

void trackGeneration(qint64 chatId, const QString& type, const std::optional<QString>& chatName, double startedAt);
void clearGeneration();

}  // namespace generationtracking

}  // namespace zorva
