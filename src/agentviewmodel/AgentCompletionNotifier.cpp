/*
 * Turns the end of an agent run into a desktop notification and an announcement inside the
 * process, both carrying the session id. Sending builds the title and body, shows them under a key
 * made from the session, then queues the announcement. The constructor listens to the same
 * announcement name but passes on just the posts flagged "fromNotification", so the unflagged post
 * queued here does not ask for a session to be opened.
 */
#include "agentviewmodel/AgentCompletionNotifier.h"

#include "designsystem/TextGraphemes.h"
#include "platform/DesktopNotifications.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

namespace zorva {

namespace agentnotification {

Content completionContent(const QString& text, bool hasMedia) {
  QString body = text;
  // Goes before the trim, so a text of "NO_REPLY\n" ends as an empty body.
  body.remove(QLatin1String("NO_REPLY"));
  // Every line break becomes one space ("\r\n" is one break, as the user sees it).
  body.replace(QLatin1String("\r\n"), QLatin1String(" "));
  for (QChar brk : {QChar(u'\n'), QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(u'\x85'), QChar(u'\x2028'),
                    QChar(u'\x2029')})
    body.replace(brk, QLatin1Char(' '));
  // Trimmed before the cut, so blanks at the start do not use up part of the 120.
  body = design::truncateGraphemes(body.trimmed(), 120);
  return {hasMedia ? QStringLiteral("Медиа готово") : QStringLiteral("Агент завершил работу"), body};
}

bool hasMedia(const AgentMessage& reply) {
  return !reply.audioFilePaths.isEmpty() || reply.text.contains(QLatin1String("![")) ||
         reply.text.contains(QLatin1String("MEDIA:"));
}

QString replaceKey(const QString& sessionId) { return QStringLiteral("agent-") + sessionId; }

}  // namespace agentnotification

AgentCompletionNotifier::AgentCompletionNotifier(QObject* parent)
    : AgentCompletionNotifier(DesktopNotifications::shared(), NotificationCenter::defaultCenter(), parent) {}

AgentCompletionNotifier::AgentCompletionNotifier(DesktopNotifications& notifications, NotificationCenter& center,
                                                 QObject* parent)
    : QObject(parent), notifications_(notifications), center_(center) {
  center_.observe(Notifications::agentSessionCompleted, this, [this](const Notification& n) {
    if (!n.userInfo.value(QStringLiteral("fromNotification")).toBool()) return;
    const QVariant session = n.userInfo.value(QStringLiteral("sessionId"));
    // The type is checked first because toString() would also turn a number into text.
    if (session.typeId() == QMetaType::QString && !session.toString().isEmpty())
      Q_EMIT openSessionRequested(session.toString());
  });
}

void AgentCompletionNotifier::sendCompletionNotification(const QString& sessionId, const QString& text,
                                                         bool hasMedia) {
  const agentnotification::Content content = agentnotification::completionContent(text, hasMedia);
  const QVariantMap userInfo{{QStringLiteral("sessionId"), sessionId}};
  notifications_.show(content.title, content.body, userInfo, agentnotification::replaceKey(sessionId));
  // Announced after the run's end has finished on this turn of the loop.
  QPointer<NotificationCenter> center(&center_);
  // The lambda holds a copy of the data and a guarded pointer to the centre, not this object, so
  // the post still goes out if the notifier is destroyed before the loop reaches it.
  QMetaObject::invokeMethod(
      &center_,
      [center, userInfo] {
        if (center) center->post(Notifications::agentSessionCompleted, {}, userInfo);
      },
      Qt::QueuedConnection);
}

}  // namespace zorva
