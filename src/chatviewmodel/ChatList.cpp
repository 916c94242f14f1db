/*
 * Keeps the chat list on screen in step with the service and the cache. showStored fills it from
 * memory or disk, load replaces that with the service's list and stores it, and fetched_ keeps a
 * slow disk read from overwriting the newer list. The edits wait for the service before they
 * change a row. Since this object can be destroyed during any wait, the coroutines hold a QPointer
 * and check it before touching members again.
 */
#include "chatviewmodel/ChatList.h"

#include "chat/ErrorText.h"
#include "chatviewmodel/TranscriptMerge.h"
#include "platform/Log.h"

#include <QPointer>

namespace zorva {

ChatList::ChatList(ChatBackend& backend, ChatCache& cache, QObject* parent)
    : QObject(parent), backend_(backend), cache_(cache) {}

void ChatList::showSorted(const QList<Chat>& chats) {
  QList<Chat> sorted = chats;
  sortChats(sorted);
  chats_.setChats(sorted);  // no reset when nothing changed
}

void ChatList::showStored() {
  if (const auto cached = cache_.memoryChats()) {
    showSorted(*cached);
    logLine(u"⚡ [ChatViewModel] Loaded %1 chats from cache instantly", cached->size());
    return;
  }
  // An earlier run's list is read off the window's thread; a list the
  // service sent meanwhile is newer and stays.
  [](QPointer<ChatList> self, ChatCache* cache) -> QCoro::Task<void> {
    const std::optional<QList<Chat>> stored = co_await cache->loadStoredChats();
    if (!self || self->fetched_ || !stored) co_return;
    self->showSorted(*stored);
    // The lambda takes parameters instead of captures because they are copied into the coroutine's
    // frame; captures would die with the temporary lambda at the first suspension.
    logLine(u"⚡ [ChatViewModel] Loaded %1 chats from cache instantly", stored->size());
  }(this, &cache_);
}

void ChatList::clear() {
  chats_.setChats({});
  // Without this reset, a stored list read after the clear would be refused as older than a fetch
  // that no longer counts.
  fetched_ = false;
}

QCoro::Task<void> ChatList::load() {
  QPointer<ChatList> self(this);
  ChatBackend* backend = &backend_;
  try {
    const QList<Chat> fetched = co_await backend->getChats();
    if (!self) co_return;
    showSorted(fetched);
    // Set only on success: after a failed fetch the rows stay as they are and a stored list may
    // still be shown.
    fetched_ = true;
    cache_.storeChats(chats_.chats());
  } catch (const std::exception& e) {
    logLine(u"Error loading chats: %1", logSnippet(errorText(e)));
  }
}

void ChatList::prefetchRecent(std::function<QCoro::Task<void>()> loadProjects) {
  [](QPointer<ChatList> self, std::function<QCoro::Task<void>()> loadProjects) -> QCoro::Task<void> {
    logLine(QStringLiteral("🔮 [ChatViewModel] Starting prefetch of related data..."));
    try {
      if (self && loadProjects && self->cache_.projectsStale()) co_await loadProjects();
    } catch (...) {
      // The projects report nothing back; the messages follow in every case.
    }
    if (!self) co_return;
    // This is a copy of at most five chats from the top of the sorted list, so changes to the list
    // during a wait do not disturb the loop. With eight chats, the last three are not prefetched.
    const QList<Chat> recent = self->chats().mid(0, 5);
    for (const Chat& chat : recent) {
      if (!self) co_return;
      // A transcript that is still fresh costs no request. The others are fetched one after
      // another, not all at once.
      if (!self->cache_.messagesStale(chat.id)) continue;
      try {
        ChatBackend* backend = &self->backend_;
        const QList<ChatMessage> messages = co_await backend->getMessages(chat.id);
        if (!self) co_return;
        self->cache_.storeMessages(messages, chat.id);
      } catch (...) {
        // A failed fetch is skipped; the next chat follows.
      }
    }
    logLine(QStringLiteral("🔮 [ChatViewModel] Prefetch complete"));
  }(QPointer<ChatList>(this), std::move(loadProjects));
}

QCoro::Task<void> ChatList::toggleFavorite(Chat chat) {
  QPointer<ChatList> self(this);
  ChatBackend* backend = &backend_;
  try {
    // The new value is the opposite of the flag in the caller's copy, not of the row's present
    // state. `chat` is taken by value so that it outlives the wait.
    const Chat updated = co_await backend->setFavorite(chat.id, !chat.isFavorite);
    if (!self) co_return;
    // The row is looked up after the wait, since the list may have been reordered or reloaded
    // meanwhile; -1 means the chat is no longer listed.
    const int row = chats_.indexOfId(updated.id);
    // The chat moves to its place in the sorted list; the others stay.
    if (row >= 0) chats_.updateAndSort(row, updated);
    else showSorted(chats_.chats());
  } catch (const std::exception& e) {
    logLine(u"Failed to toggle favorite for chat %1: %2", chat.id, logSnippet(errorText(e)));
  }
}

QCoro::Task<std::optional<Chat>> ChatList::rename(Chat chat, QString newName) {
  QPointer<ChatList> self(this);
  ChatBackend* backend = &backend_;
  try {
    const Chat updated = co_await backend->renameChat(chat.id, newName);
    if (!self) co_return std::nullopt;
    const int row = chats_.indexOfId(chat.id);
    // The row changes in place without a new sort. The service's record is returned even when the
    // chat is not in the list.
    if (row >= 0) chats_.updateAt(row, updated);
    logLine(u"✅ [ChatViewModel] Chat renamed: %1 -> %2", chat.id, newName);
    co_return updated;
  } catch (const std::exception& e) {
    logLine(u"❌ [ChatViewModel] Error renaming chat: %1", logSnippet(errorText(e)));
  }
  co_return std::nullopt;
}

QCoro::Task<bool> ChatList::remove(qint64 chatId) {
  QPointer<ChatList> self(this);
  ChatBackend* backend = &backend_;
  logLine(u"🗑️ [ChatViewModel] Deleting chat: %1", chatId);
  try {
    // The service goes first, so a refused delete leaves both the row and the cached transcript
    // untouched.
    co_await backend->deleteChat(chatId);
  } catch (const std::exception& e) {
    logLine(u"❌ [ChatViewModel] Error deleting chat: %1", logSnippet(errorText(e)));
    co_return false;
  }
  // False therefore also covers a list destroyed during the wait, not just a failed delete.
  if (!self) co_return false;
  chats_.removeId(chatId);
  // Not even a fetch still under way writes it again.
  cache_.forgetChat(chatId);
  co_return true;
}

}  // namespace zorva
