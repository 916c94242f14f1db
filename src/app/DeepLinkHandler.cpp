/*
 * Turns a tap on a notification into either a posted event for an agent session or a pending chat
 * id. The id waits in the shared handler, whose change signal tells listeners to look.
 */
#include "app/DeepLinkHandler.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>

namespace zorva {

DeepLinkHandler& DeepLinkHandler::shared() {
  static DeepLinkHandler* handler = [] {
    // Created on first use and never deleted. It is moved to the application's thread because the
    // first caller may run on another one.
    auto* h = new DeepLinkHandler();
    if (QCoreApplication::instance()) h->moveToThread(QCoreApplication::instance()->thread());
    return h;
  }();
  return *handler;
}

void DeepLinkHandler::setPendingChatId(std::optional<qint64> id) {
  pendingChatId_ = id;
  Q_EMIT pendingChatIdChanged();
}

namespace tasknotificationrouting {

void handleTap(const QVariantMap& userInfo, DeepLinkHandler& deepLinks) {
  const QVariant session = userInfo.value(QStringLiteral("sessionId"));
  // A string session id wins over a chat id.
  if (session.typeId() == QMetaType::QString) {
    const QString id = session.toString();
    logLine(u"🔔 [TaskNotification] Agent notification tapped, session=%1", id);
    NotificationCenter::defaultCenter().post(notifications::agentSessionCompleted, {},
                                             {{QStringLiteral("sessionId"), id}, {QStringLiteral("fromNotification"), true}});
    return;
  }
  const QVariant chat = userInfo.value(QStringLiteral("chatId"));
  const int type = chat.typeId();
  // Only integer types count as a chat id; text, a fractional number or a missing value leaves the
  // mailbox untouched.
  if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong) {
    const qint64 id = chat.toLongLong();
    logLine(u"🔔 [TaskNotification] Notification tapped, navigating to chatId=%1", id);
    deepLinks.setPendingChatId(id);
  }
}

}  // namespace tasknotificationrouting
}  // namespace zorva
