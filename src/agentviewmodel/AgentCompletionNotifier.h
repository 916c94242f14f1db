#pragma once

#include "agentviewmodel/AgentRecords.h"

#include <QObject>
#include <QString>

namespace zorva {

class DesktopNotifications;
class NotificationCenter;

namespace agentnotification {

struct Content {
  QString title;
  QString body;
  bool operator==(const Content&) const = default;
};

// "Медиа готово" when the reply brought media, else "Агент завершил работу";
// the body is the reply on one line without the runtime's NO_REPLY marker,
// cut to 120 user-perceived characters.
Content completionContent(const QString& text, bool hasMedia);

// Whether a finished reply counts as media for its notification: audio, or
// a picture reference or a "MEDIA:" mark in its text (video alone does not).
bool hasMedia(const AgentMessage& reply);

// The replace key of a session's notifications: a newer one takes the older one's place.
QString replaceKey(const QString& sessionId);

}  // namespace agentnotification

// Tells the user that an agent run ended while its session was not on screen,
// and announces the finished session in the process ("AgentSessionCompleted").
// A click on the notification announces it again with "fromNotification", and
// openSessionRequested() asks the workspace to show that session.
class AgentCompletionNotifier : public QObject {
  Q_OBJECT
 public:
  // Over the app's own notifications and notification centre.
  explicit AgentCompletionNotifier(QObject* parent = nullptr);
  AgentCompletionNotifier(DesktopNotifications& notifications, NotificationCenter& center, QObject* parent = nullptr);

  void sendCompletionNotification(const QString& sessionId, const QString& text, bool hasMedia);

 Q_SIGNALS:
  // The user clicked the notification of a finished run of this session.
  void openSessionRequested(const QString& sessionId);

 private:
  DesktopNotifications& notifications_;
  NotificationCenter& center_;
};

}  // namespace zorva
