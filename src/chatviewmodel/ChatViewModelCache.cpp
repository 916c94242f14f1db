// The view model's use of the data cache and of the generation-state record.
#include "chatviewmodel/ChatViewModel.h"

namespace zorva {

std::optional<QList<Chat>> ChatViewModel::cachedChats() const { return std::nullopt; }
void ChatViewModel::cacheChats(const QList<Chat>&) {}
std::optional<QList<ChatMessage>> ChatViewModel::cachedMessages(qint64) const { return std::nullopt; }
void ChatViewModel::cacheMessages(const QList<ChatMessage>&, qint64) {}
void ChatViewModel::removeCachedChat(qint64) {}
void ChatViewModel::clearCache() {}
bool ChatViewModel::projectsStale() const { return true; }
bool ChatViewModel::messagesStale(qint64) const { return true; }

}  // namespace zorva
