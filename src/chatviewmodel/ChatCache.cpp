/*
 * Passes one screen's reads and writes on to the shared data cache and adds one rule of its own:
 * transcripts of chats deleted here are no longer stored. The ids of those chats are kept in
 * memory for the life of this object, and clear() leaves them in place.
 */
#include "chatviewmodel/ChatCache.h"

#include "cache/DataCacheManager.h"

namespace zorva {

std::optional<QList<Chat>> ChatCache::memoryChats() const { return cache_.memoryCachedChats(); }

QCoro::Task<std::optional<QList<Chat>>> ChatCache::loadStoredChats() {
  // Only this local pointer is needed once the coroutine starts, so the cache must outlive the
  // read.
  DataCacheManager* cache = &cache_;
  const DataCacheManager::StoredLists stored = co_await cache->loadStoredLists(DataCacheManager::StoredKind::chats);
  co_return stored.chats;
}

void ChatCache::storeChats(const QList<Chat>& chats) { cache_.cacheChats(chats); }

std::optional<QList<ChatMessage>> ChatCache::memoryMessages(qint64 chatId) const {
  return cache_.memoryCachedMessages(chatId);
}

QCoro::Task<std::optional<QList<ChatMessage>>> ChatCache::loadMessages(qint64 chatId) {
  return cache_.loadCachedMessages(chatId);
}

void ChatCache::storeMessages(const QList<ChatMessage>& messages, qint64 chatId) {
  if (deletedChats_.contains(chatId)) return;
  cache_.cacheMessages(messages, chatId);
}

void ChatCache::forgetChat(qint64 chatId) {
  // The id is recorded before the entry is removed, so from here on storeMessages silently drops a
  // late transcript.
  deletedChats_.insert(chatId);
  cache_.removeChat(chatId);
}

void ChatCache::clear() { cache_.clearAll(); }
bool ChatCache::projectsStale() const { return cache_.isProjectsCacheStale(); }
bool ChatCache::messagesStale(qint64 chatId) const { return cache_.isMessagesCacheStale(chatId); }

}  // namespace zorva
