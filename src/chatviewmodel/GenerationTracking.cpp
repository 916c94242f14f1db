#include "chatviewmodel/GenerationTracking.h"

#include "json/Json.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zorva::generationtracking {

void trackGeneration(qint64 chatId, const QString& type, const std::optional<QString>& chatName, double startedAt) {
  QJsonObject record{{QStringLiteral("chatId"), chatId},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("startTime"), startedAt}};
  if (chatName) record.insert(QStringLiteral("chatName"), *chatName);
  UserDefaults::standard().set(pendingTaskKey, QJsonDocument(record).toJson(QJsonDocument::Compact));
  logLine(u"🔔 [TaskNotification] Tracking generation: chatId=%1, type=%2", chatId, logSnippet(type));
}

void clearGeneration() {
  UserDefaults::standard().remove(pendingTaskKey);
  logLine(QStringLiteral("🔔 [TaskNotification] Cleared generation tracking"));
}

}  // namespace zorva::generationtracking
