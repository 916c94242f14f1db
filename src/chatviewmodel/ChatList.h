#pragma once

#include "chat/ChatRecords.h"
#include "chatviewmodel/ChatBackend.h"
#include "chatviewmodel/ChatCache.h"
#include "chatviewmodel/ChatListModel.h"

#include <QObject>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// The chat list of one screen: the service's list, sorted, in its list
// model and in the cache, and what the user does to a chat of it (favourite,
// rename, delete) on the service. The screen's own reaction (the open chat
// renamed or closed) stays with the view model.
//
// Every coroutine here catches its own errors (a log line, the list
// unchanged) and re-checks after each await that the list still exists.
class ChatList : public QObject {
  Q_OBJECT
 public:
  ChatList(ChatBackend& backend, ChatCache& cache, QObject* parent = nullptr);

  ChatListModel* model() { return &chats_; }
  const QList<Chat>& chats() const { return chats_.chats(); }

  // Shows the stored list at once (from memory) or once read off the
  // window's thread, unless the service's list has come meanwhile.
  void showStored();
  QCoro::Task<void> load();
  // Another organization: the list empties, and a stored list read later
  // than the next fetch is older again.
  void clear();

  // Fetches the messages of the five newest chats whose cache is stale;
  // `loadProjects` (when given) first reloads the projects when their cache is.
  void prefetchRecent(std::function<QCoro::Task<void>()> loadProjects);

  QCoro::Task<void> toggleFavorite(Chat chat);
  // The renamed chat, none when the service refused.
  QCoro::Task<std::optional<Chat>> rename(Chat chat, QString newName);
  // Whether the service deleted it; the chat then leaves the list and the cache.
  QCoro::Task<bool> remove(qint64 chatId);

 private:
  void showSorted(const QList<Chat>& chats);

  ChatBackend& backend_;
  ChatCache& cache_;
  ChatListModel chats_;
  // The service's list has arrived since the last organization switch: a
  // stored list read later is older and is not shown.
  bool fetched_ = false;
};

}  // namespace zorva
