// The chat list and moving between chats.
#include "api/APIClient.h"
#include "chat/ErrorText.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/TranscriptMerge.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

namespace zorva {

QCoro::Task<void> ChatViewModel::loadData() {
  QPointer<ChatViewModel> self(this);
  logLine(QStringLiteral("🔄 [ChatViewModel] Loading data..."));
  co_await fetchCurrentUser();
  if (!self) co_return;
  co_await loadChats();
  if (!self) co_return;
  connect();
}

QCoro::Task<void> ChatViewModel::fetchCurrentUser() {
  QPointer<ChatViewModel> self(this);
  APIClient* api = api_;
  try {
    User user = co_await api->request<User>(QStringLiteral("/user"), QStringLiteral("GET"));
    if (!self) co_return;
    setUser(user);
    // The free model is not offered for new chats once the account is known.
    if (!activeChat_ && selectedModel_ == models::freeModelId) setSelectedModel(models::defaultModelId);
  } catch (const std::exception& e) {
    logLine(u"Error fetching user: %1", logSnippet(errorText(e)));
  }
}

QCoro::Task<void> ChatViewModel::loadChats() { return chatList_.load(); }

void ChatViewModel::prefetchRelatedData(std::function<QCoro::Task<void>()> loadProjects) {
  chatList_.prefetchRecent(std::move(loadProjects));
}

QCoro::Task<void> ChatViewModel::toggleFavorite(Chat chat) { return chatList_.toggleFavorite(std::move(chat)); }

QCoro::Task<void> ChatViewModel::deleteChat(Chat chat) {
  QPointer<ChatViewModel> self(this);
  const qint64 id = chat.id;
  const bool deleted = co_await chatList_.remove(id);
  if (!self || !deleted) co_return;
  // Nothing of a deleted chat stays: not its answer still streaming, not its
  // parked transcript (the list and the cache let it go already).
  if (streamHandler_) streamHandler_->chatDeleted(id);
  activeGenerationChats_.remove(id);
  if (activeChat_ && activeChat_->id == id) {
    setIsGenerating(false);
    if (streamHandler_) streamHandler_->screenWillChange();
    setActiveChat(std::nullopt);
    messages_.clear();
  }
  NotificationCenter::defaultCenter().post(notifications::projectChatDeleted, {},
                                           {{QStringLiteral("chatId"), QVariant::fromValue(id)}});
  logLine(u"✅ [ChatViewModel] Chat deleted: %1", id);
}

QCoro::Task<void> ChatViewModel::renameChat(Chat chat, QString newName) {
  QPointer<ChatViewModel> self(this);
  const std::optional<Chat> updated = co_await chatList_.rename(chat, std::move(newName));
  if (!self || !updated) co_return;
  if (activeChat_ && activeChat_->id == chat.id) setActiveChat(*updated);
}

void ChatViewModel::createChat() {
  if (streamHandler_) streamHandler_->screenWillChange();
  setActiveChat(std::nullopt);
  messages_.clear();
  setCurrentInput(QString());
  setIsGenerating(false);
  setPendingEditImageUrl(std::nullopt);
  setActiveProject(std::nullopt, std::nullopt);
  setShouldFocusInput(true);
  lastStreamedArtifact_.reset();
}

void ChatViewModel::createChatInProject(qint64 projectId, const QString& projectName) {
  if (streamHandler_) streamHandler_->screenWillChange();
  setActiveChat(std::nullopt);
  messages_.clear();
  setCurrentInput(QString());
  setIsGenerating(false);
  setPendingEditImageUrl(std::nullopt);
  setActiveProject(projectId, projectName);
  setShouldFocusInput(true);
  lastStreamedArtifact_.reset();
  logLine(u"📁 [ChatViewModel] Prepared for new chat in project: %1 - %2", projectId, logSnippet(projectName));
}

QCoro::Task<void> ChatViewModel::selectChat(Chat chat) {
  QPointer<ChatViewModel> self(this);
  ChatBackend* backend = backend_;

  // Leave a streaming chat running: its transcript waits until it is opened
  // again. The first answer of a new chat (no chat yet) is parked by the
  // stream handler until the service names its chat; either way the chat
  // opened now is not generating.
  if (isGenerating_) {
    if (activeChat_) {
      activeGenerationChats_.insert(activeChat_->id, messages_.messages());
      logLine(u"💾 [ChatViewModel] Saved %1 messages for generating chat %2", messages_.count(), activeChat_->id);
    }
    if (streamHandler_) streamHandler_->screenWillChange();
    setIsGenerating(false);
  }
  lastStreamedArtifact_.reset();

  const quint64 selection = ++selectionSerial_;
  bool superseded = false;
  if (activeGenerationChats_.contains(chat.id)) {
    const QList<ChatMessage> parked = activeGenerationChats_.take(chat.id);
    showChat(chat, parked, true);
    logLine(u"♻️ [ChatViewModel] Restored %1 messages for generating chat %2", parked.size(), chat.id);
  } else if (const auto cached = cache_.memoryMessages(chat.id)) {
    showChat(chat, *cached);
    logLine(u"⚡ [ChatViewModel] Loaded %1 cached messages for chat %2", cached->size(), chat.id);
    prefetchImagesOf(*cached);
  } else {
    // A transcript stored by an earlier run is read and decoded off the
    // window's thread (a long one takes a while); the chat then opens with
    // it, at its end, unless another selection came meanwhile (its fetch
    // below then only refreshes the cache).
    auto reading = cache_.loadMessages(chat.id);
    const std::optional<QList<ChatMessage>> stored = co_await std::move(reading);
    if (!self) co_return;
    if (selectionSerial_ != selection) superseded = true;
    else showChat(chat, stored.value_or(QList<ChatMessage>()));
    if (stored && !superseded) {
      logLine(u"⚡ [ChatViewModel] Loaded %1 cached messages for chat %2", stored->size(), chat.id);
      prefetchImagesOf(*stored);
    }
  }

  if (!superseded) {
    if (models::find(chat.mode)) {
      setSelectedModel(chat.mode);
      logLine(u"🔄 [ChatViewModel] Restored model from chat: %1", logSnippet(chat.mode));
    } else {
      logLine(u"⚠️ [ChatViewModel] Chat mode '%1' not found in models catalog", logSnippet(chat.mode));
    }
  }

  try {
    const QList<ChatMessage> fresh = co_await backend->getMessages(chat.id);
    if (!self) co_return;
    const bool sameChat = activeChat_ && activeChat_->id == chat.id;
    if (sameChat && !isGenerating_ && fresh != messages_.messages()) {
      const QList<ChatMessage> merged = mergeFileAttachments(messages_.messages(), fresh);
      messages_.setMessages(merged);
      logLine(u"💬 [ChatViewModel] Updated to %1 fresh messages for chat %2", fresh.size(), chat.id);
      prefetchImagesOf(fresh);
    } else if (isGenerating_) {
      logLine(QStringLiteral("⏳ [ChatViewModel] Skipping message refresh — streaming in progress"));
    }
    cache_.storeMessages(fresh, chat.id);
  } catch (const std::exception& e) {
    logLine(u"Error loading messages: %1", logSnippet(errorText(e)));
  }
}

QCoro::Task<void> ChatViewModel::navigateToChat(qint64 chatId) {
  QPointer<ChatViewModel> self(this);
  const int row = chatList_.model()->indexOfId(chatId);
  if (row >= 0) {
    co_await selectChat(chatList_.chats().at(row));
    if (!self) co_return;
  }
  setCompletedInOtherChat(std::nullopt);
}

void ChatViewModel::prefetchImagesOf(const QList<ChatMessage>& messages) {
  if (prefetchImages_) prefetchImages_(messages);
}

// ---- starters for views ----

void ChatViewModel::openChat(qint64 chatId) {
  const int row = chatList_.model()->indexOfId(chatId);
  if (row >= 0) [[maybe_unused]] auto task = selectChat(chatList_.chats().at(row));
}
void ChatViewModel::deleteChatById(qint64 chatId) {
  const int row = chatList_.model()->indexOfId(chatId);
  if (row >= 0) [[maybe_unused]] auto task = deleteChat(chatList_.chats().at(row));
}
void ChatViewModel::renameChatById(qint64 chatId, const QString& newName) {
  const int row = chatList_.model()->indexOfId(chatId);
  if (row >= 0) [[maybe_unused]] auto task = renameChat(chatList_.chats().at(row), newName);
}

}  // namespace zorva
