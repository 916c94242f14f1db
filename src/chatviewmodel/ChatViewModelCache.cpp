// The view model's use of the data cache and of the generation-state record.
#include "cache/DataCacheManager.h"
#include "chat/GenerationStateManager.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/GenerationTracking.h"

namespace zorva {

// Forwards chat, transcript and staleness calls to cache_ and generation marks to generationState_
// or generationtracking, adding a condition of its own only where messages are written.
void ChatViewModel::cacheChats(const QList<Chat>& chats) { cache_->cacheChats(chats); }
std::optional<QList<ChatMessage>> ChatViewModel::memoryCachedMessages(qint64 chatId) const {
  return cache_->memoryCachedMessages(chatId);
}
// Not a coroutine itself: the cache's task goes straight to the caller, so this body reads no
// member after it returns.
QCoro::Task<std::optional<QList<ChatMessage>>> ChatViewModel::loadCachedMessages(qint64 chatId) {
  return cache_->loadCachedMessages(chatId);
}
void ChatViewModel::cacheMessages(const QList<ChatMessage>& messages, qint64 chatId) {
  // A fetch begun before a deletion can finish after it; without this check its result would put
  // the deleted chat's messages back into the cache. The write is skipped silently.
  if (deletedChats_.contains(chatId)) return;
  cache_->cacheMessages(messages, chatId);
}
void ChatViewModel::removeCachedChat(qint64 chatId) { cache_->removeChat(chatId); }
void ChatViewModel::clearCache() { cache_->clearAll(); }
bool ChatViewModel::projectsStale() const { return cache_->isProjectsCacheStale(); }
bool ChatViewModel::messagesStale(qint64 chatId) const { return cache_->isMessagesCacheStale(chatId); }

void ChatViewModel::markGenerationStarted(qint64 chatId, int messageCount, const QString& type,
                                          const std::optional<QString>& chatName) {
  generationState_->markStarted(chatId, messageCount, type, chatName);
}
// Takes no chat id, unlike markGenerationStarted(), so a caller cannot say which chat's generation
// ended.
void ChatViewModel::markGenerationCompleted() { generationState_->markCompleted(); }
void ChatViewModel::clearTrackedGeneration() { generationtracking::clearGeneration(); }

}  // namespace zorva
