#pragma once

#include "chat/ChatRecords.h"

#include <QList>
#include <QSet>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class DataCacheManager;

// The data cache as one chat screen uses it: the chat list and each chat's
// transcript of the current organization. A chat deleted in this window is
// never written again, so a fetch or a generation that ends after the delete
// cannot bring it back.
class ChatCache {
 public:
  explicit ChatCache(DataCacheManager& cache) : cache_(cache) {}

  std::optional<QList<Chat>> memoryChats() const;
  // The list an earlier run stored, read off the window's thread.
  QCoro::Task<std::optional<QList<Chat>>> loadStoredChats();
  void storeChats(const QList<Chat>& chats);

  // A chat's transcript: from memory at once, or read and decoded off the
  // window's thread.
  std::optional<QList<ChatMessage>> memoryMessages(qint64 chatId) const;
  QCoro::Task<std::optional<QList<ChatMessage>>> loadMessages(qint64 chatId);
  void storeMessages(const QList<ChatMessage>& messages, qint64 chatId);

  // The chat is gone: its entry goes and nothing is written for it any more.
  void forgetChat(qint64 chatId);
  void clear();

  bool projectsStale() const;
  bool messagesStale(qint64 chatId) const;

 private:
  DataCacheManager& cache_;
  QSet<qint64> deletedChats_;
};

}  // namespace zorva
