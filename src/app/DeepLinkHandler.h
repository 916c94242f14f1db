#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

namespace zorva {

// The mailbox through which a tapped notification asks the main window to
// open a chat; the main window empties it after navigating.
class DeepLinkHandler : public QObject {
  Q_OBJECT
  // The chat id, or undefined when nothing is pending.
  Q_PROPERTY(QVariant pendingChatId READ pendingChatIdValue NOTIFY pendingChatIdChanged)
 public:
  static DeepLinkHandler& shared();
  using QObject::QObject;

  const std::optional<qint64>& pendingChatId() const { return pendingChatId_; }
  QVariant pendingChatIdValue() const { return pendingChatId_ ? QVariant(*pendingChatId_) : QVariant(); }
  // Every assignment is announced, an empty one and a repeated id included.
  void setPendingChatId(std::optional<qint64> id);

 Q_SIGNALS:
  void pendingChatIdChanged();

 private:
  std::optional<qint64> pendingChatId_;
};

// Routes a tap on one of the app's desktop notifications by its user info.
namespace tasknotificationrouting {
void handleTap(const QVariantMap& userInfo, DeepLinkHandler& deepLinks);
}

}  // namespace zorva
