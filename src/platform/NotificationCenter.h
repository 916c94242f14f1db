#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace zorva {

// The named notifications subsystems announce to each other. The strings are
// what observers match on, so they equal the identifiers.
namespace notifications {
inline const QString networkDidBecomeAvailable = QStringLiteral("networkDidBecomeAvailable");
inline const QString networkDidBecomeUnavailable = QStringLiteral("networkDidBecomeUnavailable");
inline const QString organizationDidChange = QStringLiteral("organizationDidChange");
inline const QString didReceiveUnauthorizedError = QStringLiteral("didReceiveUnauthorizedError");
inline const QString didCompleteAIResponse = QStringLiteral("didCompleteAIResponse");
inline const QString newChat = QStringLiteral("newChat");
inline const QString projectChatCreated = QStringLiteral("projectChatCreated");
inline const QString projectChatDeleted = QStringLiteral("projectChatDeleted");
inline const QString accessibilityPermissionGranted = QStringLiteral("accessibilityPermissionGranted");
inline const QString agentSessionCompleted = QStringLiteral("AgentSessionCompleted");
inline const QString showAppOnboarding = QStringLiteral("showAppOnboarding");
inline const QString showAgentOnboarding = QStringLiteral("showAgentOnboarding");
// A desktop notification to show at once: userInfo "title" and "body".
inline const QString showUserNotification = QStringLiteral("showUserNotification");
// The agent's stored model or depth of thinking was changed in the settings.
inline const QString agentModelChoiceChanged = QStringLiteral("agentModelChoiceChanged");
// A link or one of the app's own files was handed to the desktop: userInfo
// "opened" (bool) says whether it took it, and "text" (optional) what the
// window says when it did not, in place of the words for a link.
inline const QString linkOpenFinished = QStringLiteral("linkOpenFinished");
// An update check the user asked for ended: userInfo "ok" (bool) and, when
// it failed, "text", what the window says.
inline const QString updateCheckFinished = QStringLiteral("updateCheckFinished");
}  // namespace notifications

struct Notification {
  QString name;
  QVariant object;
  QVariantMap userInfo;
};

// One process-wide hub. Posting is synchronous for observers on the posting
// thread; an observer whose context object lives on another thread (the main
// thread, usually) receives the notification queued onto that thread.
class NotificationCenter : public QObject {
  Q_OBJECT
 public:
  static NotificationCenter& defaultCenter();

  void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

  // The observation ends when `context` is destroyed or the returned
  // connection is disconnected.
  QMetaObject::Connection observe(const QString& name, const QObject* context,
                                  std::function<void(const Notification&)> handler);

 Q_SIGNALS:
  void posted(const zorva::Notification& notification);

 private:
  NotificationCenter();
};

}  // namespace zorva

Q_DECLARE_METATYPE(zorva::Notification)
