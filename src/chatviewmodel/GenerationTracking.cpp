/*
 * Keeps one record of the generation to announce, as compact JSON in the user defaults under
 * pendingTaskKey. trackGeneration writes it, pendingTask reads it back and clearGeneration removes
 * it. With a single key, a newly tracked generation replaces the previous one.
 */
#include "chatviewmodel/GenerationTracking.h"

#include "platform/DesktopNotifications.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zorva::generationTracking {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceDate = 978307200.0;

}  // namespace

// All four fields are required, so toJson has to write each of them, including an empty chat name.
PendingTask PendingTask::fromJson(const json::Object& o) {
  return {o.required<qint64>(QStringLiteral("chatId")), o.required<QString>(QStringLiteral("type")),
          o.required<QString>(QStringLiteral("chatName")), o.required<double>(QStringLiteral("startedAt"))};
}

QJsonObject PendingTask::toJson() const {
  return json::Writer()
      .set(QStringLiteral("chatId"), chatId)
      .set(QStringLiteral("type"), type)
      .set(QStringLiteral("chatName"), chatName)
      .set(QStringLiteral("startedAt"), startedAt);
}

void trackGeneration(qint64 chatId, const QString& type, const std::optional<QString>& chatName, double startedAt) {
  // Shifts the start time to the 2001 epoch: 978307260 is stored as 60. A reader has to add
  // referenceDate to compare it with the clock. A chat without a name is stored with an empty one.
  const PendingTask record{chatId, type, chatName.value_or(QString()), startedAt - referenceDate};
  UserDefaults::standard().set(pendingTaskKey, QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
  logLine(QStringLiteral("🔔 [TaskNotification] Tracking generation: chatId=%1, type=").arg(chatId) + logSnippet(type));
  if (type == QLatin1String("image") || type == QLatin1String("video") || type == QLatin1String("search")) {
    // Not awaited: the answer only decides what the desktop shows later.
    [[maybe_unused]] auto asking =
        requestNotificationPermissionIfNeeded(DesktopNotifications::shared(), UserDefaults::standard());
  }
}

void clearGeneration() {
  UserDefaults::standard().remove(pendingTaskKey);
  logLine(QStringLiteral("🔔 [TaskNotification] Cleared generation tracking"));
}

// A record that cannot be decoded counts as no record; it stays stored until it is replaced or
// cleared.
std::optional<PendingTask> pendingTask() {
  const std::optional<QByteArray> stored = UserDefaults::standard().data(pendingTaskKey);
  if (!stored) return std::nullopt;
  try {
    return json::decodeBytes<PendingTask>(*stored);
  } catch (const json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace zorva::generationTracking
