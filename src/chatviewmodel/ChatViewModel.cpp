/*
 * Holds the chat screen's state and passes the chat service's events on to the stream handler. The
 * constructor resolves the dependencies, creates the handler and wires the signals before
 * setupBindings() registers the event and status callbacks; from then on each socket event travels
 * through the Qt event queue to handleSocketEvent() and into the handler. Setters built on
 * ZORVA_SET signal real changes only, which keeps the connected slots from running for nothing.
 * The coroutines for recovery, connecting and an organization switch can outlive the view model,
 * so they hold a QPointer to it and test that after a wait before touching members.
 */
#include "chatviewmodel/ChatViewModel.h"

#include "api/APIClient.h"
#include "cache/DataCacheManager.h"
#include "chat/ErrorText.h"
#include "chat/GenerationStateManager.h"
#include "chatviewmodel/ArtifactStreaming.h"
#include "chatviewmodel/TranscriptMerge.h"
#include "media/MediaCaches.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>

namespace zorva {

namespace {
// Built on the first call and kept for the rest of the process, so view models created without a
// backend of their own all share this one.
ChatServiceBackend& sharedBackend() {
  static ChatServiceBackend backend(ChatService::shared());
  return backend;
}
}  // namespace

ChatViewModel::ChatViewModel(QObject* parent) : ChatViewModel(Dependencies{}, parent) {}

// Each dependency left null falls back to the shared or system instance, so a caller can replace
// just the ones it cares about. The initializers follow a dependency too: chatList_ is built from
// backend_ and cache_, and attachments_ from clock_, so those must be initialized first.
ChatViewModel::ChatViewModel(Dependencies deps, QObject* parent)
    : QObject(parent),
      backend_(deps.backend ? deps.backend : &sharedBackend()),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      api_(deps.api ? deps.api : &APIClient::shared()),
      cache_(deps.cache ? *deps.cache : DataCacheManager::shared()),
      generationRecord_(deps.generationState ? *deps.generationState : GenerationStateManager::shared()),
      chatList_(*backend_, cache_),
      attachments_(*clock_) {
  selectedModel_ = UserDefaults::standard().string(models::lastSelectedModelKey).value_or(models::defaultModelId);
  prefetchImages_ = deps.prefetchImages ? std::move(deps.prefetchImages)
                                        : [](const QList<ChatMessage>& m) { ImageCache::shared().prefetchImages(imageLinks(m)); };
  // Created in the constructor body because the target refers to this object and to members that
  // must already be constructed.
  streamHandler_ = makeChatStreamHandler(StreamTarget{*this, activeGenerationChats_, cache_, generationRecord_});
  // activeChatChanged also fires when the open chat is merely renamed, so screenChatChanged() has
  // to tolerate being called without a change of chat. The null test is needed because
  // setStreamHandler() may install an empty pointer.
  QObject::connect(this, &ChatViewModel::activeChatChanged, this, [this] {
    if (streamHandler_) streamHandler_->screenChatChanged();
  });
  QObject::connect(this, &ChatViewModel::isGeneratingChanged, this, [this] { messages_.setGenerating(isGenerating_); });
  QObject::connect(&attachments_, &ComposerAttachments::editImageChanged, this,
                   &ChatViewModel::pendingEditImageUrlChanged);
  QObject::connect(&attachments_, &ComposerAttachments::filesChanged, this,
                   &ChatViewModel::pendingFileAttachmentsChanged);
  QObject::connect(&attachments_, &ComposerAttachments::hasAnyChanged, this, &ChatViewModel::hasAttachmentsChanged);
  QObject::connect(&attachments_, &ComposerAttachments::validationErrorChanged, this,
                   &ChatViewModel::fileValidationErrorChanged);
  QObject::connect(&attachments_, &ComposerAttachments::uploadingChanged, this,
                   &ChatViewModel::isUploadingAttachmentsChanged);
  // A chat renamed elsewhere (the sidebar's dialog, a title the service gave
  // it) reaches the list first: the open chat takes the listed name, so the
  // window's title follows the row.
  auto* listed = chatList_.model();
  // Both signals lead to the same slot, which returns early once the names match, so overlapping
  // notifications cost nothing.
  QObject::connect(listed, &QAbstractItemModel::dataChanged, this, &ChatViewModel::adoptListedName);
  QObject::connect(listed, &ChatListModel::chatsChanged, this, &ChatViewModel::adoptListedName);
  setupBindings();
  chatList_.showStored();
}

// With no open chat, or one that the list does not hold, the current name stays. The signal goes
// out only when the name differs, so a list refresh that changes other rows does not disturb the
// listeners of the open chat.
void ChatViewModel::adoptListedName() {
  if (!activeChat_) return;
  const int row = chatList_.model()->indexOfId(activeChat_->id);
  if (row < 0) return;
  const QString& name = chatList_.model()->at(row).name;
  if (name == activeChat_->name) return;
  activeChat_->name = name;
  Q_EMIT activeChatChanged();
}

// A handle of 0 means that no hint timer was set, so there is nothing to cancel.
ChatViewModel::~ChatViewModel() {
  QObject::disconnect(organizationObserver_);
  if (generationHintTimer_) clock_->cancel(generationHintTimer_);
}

// Destroys the previous handler. Passing null is allowed: handleSocketEvent() then drops events.
void ChatViewModel::setStreamHandler(std::unique_ptr<ChatStreamHandling> handler) {
  streamHandler_ = std::move(handler);
}

void ChatViewModel::handleSocketEvent(const SocketEvent& event) {
  if (streamHandler_) streamHandler_->handleSocketEvent(event);
}

// ---- bindings and lifecycle ----

void ChatViewModel::setupBindings() {
  QPointer<ChatViewModel> self(this);
  // The service calls on the main thread already; posting keeps every event
  // in order and lets a receiver that is being torn down miss it cleanly.
  backend_->setEventReceiver(
      this,
      [self](const SocketEvent& event) {
        // Tested twice: here, because invokeMethod() needs a live receiver, and again when the
        // queued call runs, because the view model may have been destroyed in between. The event
        // is captured by value since the reference is good only for the duration of this callback.
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [self, event] { if (self) self->handleSocketEvent(event); }, Qt::QueuedConnection);
      },
      [self](const QString& status) {
        // Status changes take the same queue to the same object as the events, so the two keep
        // their relative order.
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [self, status] { if (self) self->setConnectionStatus(status); }, Qt::QueuedConnection);
      });

  organizationObserver_ = NotificationCenter::defaultCenter().observe(
      notifications::organizationDidChange, this, [self](const Notification&) {
        logLine(QStringLiteral("🏢 [ChatViewModel] Organization changed notification received!"));
        // QCoro starts a task at once and lets it run on after the task object is dropped, so
        // ignoring the result does not cancel the switch.
        if (self) [[maybe_unused]] auto task = self->handleOrganizationChange();
      });
  logLine(QStringLiteral("🏢 [ChatViewModel] Organization observer registered"));
}

// Everything up to the co_await runs inside the notification call itself. The connection is closed
// before the chats are loaded and opened again only afterwards.
QCoro::Task<void> ChatViewModel::handleOrganizationChange() {
  QPointer<ChatViewModel> self(this);
  // The screen empties first, so nothing of the old organization shows while
  // the new one loads.
  chatList_.clear();
  setActiveChat(std::nullopt);
  messages_.clear();
  setCurrentInput(QString());
  setIsGenerating(false);
  cache_.clear();
  backend_->disconnect();
  co_await loadChats();
  // The view model may have been destroyed during the wait; using a member past this point would
  // then touch freed memory.
  if (!self) co_return;
  connect();
  logLine(QStringLiteral("🏢 [ChatViewModel] Organization switch complete"));
}

QCoro::Task<void> ChatViewModel::recoverFromBackground() {
  if (isRecovering_) {
    logLine(QStringLiteral("🔄 [ChatViewModel] Recovery already in progress, skipping"));
    co_return;
  }
  QPointer<ChatViewModel> self(this);
  // Set before the first co_await, so a second call made while this one is suspended returns at
  // the check above.
  setIsRecovering(true);
  GenerationStateManager* state = &generationRecord_.state();
  ChatBackend* backend = backend_;
  // Copied before the recovery runs, so the chat id and name used below are those from entry,
  // whatever the recovery does to the stored record.
  const std::optional<PendingGeneration> record = state->getPending();
  RecoveryResult result;
  if (ChatService* service = backend->chatService()) result = co_await state->recoverIfNeeded(*service);
  if (!self) co_return;

  switch (result.kind) {
    case RecoveryResult::Kind::completedWhileAway: {
      logLine(QStringLiteral("🔄 [ChatViewModel] Generation completed while away, fetching messages..."));
      // The transcript that was streaming is stale now: it must neither be
      // parked nor come back as "generating" when its chat is opened.
      if (streamHandler_) streamHandler_->generationRecovered();
      // The recorded chat wins over the open one. With neither, no transcript is loaded and no
      // notice is shown; only the closing steps of this case run.
      std::optional<qint64> chatId;
      if (record)
        chatId = record->chatId;
      else if (activeChat_)
        chatId = activeChat_->id;
      if (chatId && activeChat_ && activeChat_->id == *chatId) {
        try {
          QList<ChatMessage> loaded = co_await backend->getMessages(*chatId);
          if (!self) co_return;
          // Done on the loaded list before it is shown, so that both the screen and the cache,
          // which is filled from the list model, receive the restored artifact.
          if (lastStreamedArtifact_)
            streaming::restoreArtifactIfNeeded(loaded, lastStreamedArtifact_->messageId, lastStreamedArtifact_->artifact);
          messages_.setMessages(loaded);
          setIsGenerating(false);
          setCurrentToolStatus(std::nullopt);
          setShowImageSkeleton(false);
          setGenerationHint(std::nullopt);
          cache_.storeMessages(messages_.messages(), *chatId);
          logLine(u"✅ [ChatViewModel] Loaded %1 messages after background completion", loaded.size());
        } catch (const std::exception& e) {
          // The exception may arrive after a wait, so the pointer has to be tested here as well. A
          // failed load leaves the messages on screen untouched and still continues to the closing
          // steps below.
          if (!self) co_return;
          logLine(u"❌ [ChatViewModel] Failed to load messages after recovery: %1", logSnippet(errorText(e)));
        }
      } else if (chatId) {
        activeGenerationChats_.remove(*chatId);
        QString name = QStringLiteral("Chat");
        if (record && record->chatName) {
          // The name comes from the record, then from the chat list, then the fixed text. For
          // example, a record without a name for a chat listed as "Plans" gives "Plans"; if that
          // chat is not listed either, the notice says "Chat".
          name = *record->chatName;
        } else if (const int row = chatList_.model()->indexOfId(*chatId); row >= 0) {
          name = chatList_.chats().at(row).name;
        }
        setCompletedInOtherChat(CompletedInOtherChat{*chatId, name});
        logLine(u"📢 [ChatViewModel] Generation completed in different chat: %1", logSnippet(name));
        clock_->schedule(std::chrono::seconds(5), this, [self] {
          if (self) self->setCompletedInOtherChat(std::nullopt);
        });
      }
      // Reached from both branches and after a failed load. When the load has already cleared the
      // flag, the setter finds it unchanged and emits nothing.
      setIsGenerating(false);
      generationRecord_.markCompleted();
      break;
    }
    case RecoveryResult::Kind::failed:
      logLine(u"❌ [ChatViewModel] Recovery failed: %1", logSnippet(result.reason));
      // The handler lets the generation go before the flags are reset; the messages on screen are
      // not replaced in this case.
      if (streamHandler_) streamHandler_->generationRecovered();
      setIsGenerating(false);
      setCurrentToolStatus(std::nullopt);
      setShowImageSkeleton(false);
      setGenerationHint(std::nullopt);
      break;
    // This case and the two after it leave the generating flag, tool status and hint as they are,
    // since none of them reports an end of the generation.
    case RecoveryResult::Kind::nothingToRecover:
      break;
    case RecoveryResult::Kind::streamResumed:
      logLine(QStringLiteral("🔄 [ChatViewModel] Stream resumed via WebSocket replay"));
      break;
    case RecoveryResult::Kind::stillInProgress:
      logLine(QStringLiteral("🔄 [ChatViewModel] Generation still in progress"));
      break;
  }
  setIsRecovering(false);
}

// Returns without waiting for the connection; a failure shows up as the status "Failed" and is not
// retried here. The name hides QObject::connect, which is why the constructor spells that one out
// in full.
void ChatViewModel::connect() {
  QPointer<ChatViewModel> self(this);
  // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
  // frame, while captures live in the lambda object, which is gone at the end of this statement
  // even if the coroutine is still suspended.
  [](QPointer<ChatViewModel> self) -> QCoro::Task<void> {
    try {
      co_await self->backend_->connect();
    } catch (const std::exception& e) {
      logLine(u"❌ [ChatViewModel] Failed to connect: %1", logSnippet(QString::fromUtf8(e.what())));
      if (self) self->setConnectionStatus(QStringLiteral("Failed"));
    }
  }(self);
}

void ChatViewModel::reconnect() {
  backend_->disconnect();
  connect();
}

// Starting again replaces the earlier timer, so the minute counts from the latest start: a restart
// after 40 seconds moves the hint to 100 seconds after the first one. The flag is checked when the
// timer fires, so a generation that has ended by then gets no hint.
void ChatViewModel::startGenerationHintTimer() {
  if (generationHintTimer_) clock_->cancel(generationHintTimer_);
  QPointer<ChatViewModel> self(this);
  generationHintTimer_ = clock_->schedule(std::chrono::seconds(60), this, [self] {
    if (self && self->isGenerating_) self->setGenerationHint(QStringLiteral("Это может занять время..."));
  });
}

// Clears a hint that is already showing as well as one still to come, and resets the handle to the
// value that means no timer.
void ChatViewModel::stopGenerationHintTimer() {
  if (generationHintTimer_) clock_->cancel(generationHintTimer_);
  generationHintTimer_ = 0;
  setGenerationHint(std::nullopt);
}

// ---- models ----

void ChatViewModel::setSelectedModel(const QString& id) {
  // Compared before the assignment, which would otherwise make the two equal. The choice is stored
  // even when unchanged, but only a real change is signalled.
  const bool changed = id != selectedModel_;
  selectedModel_ = id;
  UserDefaults::standard().set(models::lastSelectedModelKey, id);
  if (changed) Q_EMIT selectedModelChanged();
}

namespace {
// Read from the settings on every call, with no copy kept, so the three queries below reflect a
// toggle as soon as it is stored.
QSet<QString> enabledExtras() {
  return models::decodeEnabledSet(UserDefaults::standard().data(models::enabledExtraModelIdsKey).value_or(QByteArray()));
}
}  // namespace

QList<ModelInfo> ChatViewModel::availableModels() const { return models::available(enabledExtras()); }
bool ChatViewModel::hasExtraModelsEnabled() const { return models::hasExtrasEnabled(enabledExtras()); }
bool ChatViewModel::isExtraModelEnabled(const QString& id) const { return enabledExtras().contains(id); }

void ChatViewModel::toggleExtraModel(const QString& id) {
  QSet<QString> set = enabledExtras();
  if (set.contains(id))
    set.remove(id);
  else
    set.insert(id);
  UserDefaults::standard().set(models::enabledExtraModelIdsKey, models::encodeEnabledSet(set));
  // Emitted after the new set is stored, because listeners that query the models again read it
  // back from the settings.
  Q_EMIT modelsChanged();
}

// ---- plain state ----

#define ZORVA_SET(member, value, signal) \
  do {                                   \
    if (member == (value)) return;       \
    member = (value);                    \
    Q_EMIT signal();                     \
  } while (0)

// ZORVA_SET returns from the enclosing function when the value is equal, so nothing that must run
// in that case may follow it.
void ChatViewModel::setActiveChat(const std::optional<Chat>& chat) { ZORVA_SET(activeChat_, chat, activeChatChanged); }
// The order matters: chatWillChange goes out while the old chat and its messages are still in
// place, and activeChatChanged comes last, when the new messages and flag are already there.
// Showing the chat that is already open, say id 7 again, skips the first signal. Passing false for
// generating leaves the flag as it was.
void ChatViewModel::showChat(const Chat& chat, const QList<ChatMessage>& messages, bool generating) {
  if (!activeChat_ || activeChat_->id != chat.id) Q_EMIT chatWillChange();
  messages_.setMessages(messages);
  if (generating) setIsGenerating(true);
  setActiveChat(chat);
}
QVariantMap ChatViewModel::activeChatVariant() const {
  return activeChat_ ? ChatListModel::chatToVariant(*activeChat_) : QVariantMap();
}
void ChatViewModel::setCurrentInput(const QString& text) { ZORVA_SET(currentInput_, text, currentInputChanged); }
void ChatViewModel::setIsGenerating(bool on) { ZORVA_SET(isGenerating_, on, isGeneratingChanged); }
void ChatViewModel::setConnectionStatus(const QString& status) {
  connectionStatus_ = status;
}
void ChatViewModel::setShowingModelSelector(bool on) {
  ZORVA_SET(showingModelSelector_, on, showingModelSelectorChanged);
}
bool ChatViewModel::allowsMediaAttachments() const { return selectedModel_ == models::defaultModelId; }
// Empty text stands for no error and is turned into an unset value.
void ChatViewModel::setFileValidationErrorText(const QString& text) {
  setFileValidationError(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}
void ChatViewModel::setGenerationError(const std::optional<QString>& text) {
  ZORVA_SET(generationError_, text, generationErrorChanged);
}
void ChatViewModel::setIsRecovering(bool on) { isRecovering_ = on; }
void ChatViewModel::setGenerationHint(const std::optional<QString>& text) {
  generationHint_ = text;
}
void ChatViewModel::setCompletedInOtherChat(const std::optional<CompletedInOtherChat>& notice) {
  completedInOtherChat_ = notice;
}
void ChatViewModel::setUser(const std::optional<User>& user) { ZORVA_SET(user_, user, userChanged); }
QVariantMap ChatViewModel::userVariant() const { return user_ ? user_->toJson().toVariantMap() : QVariantMap(); }
// Without a project the result is an invalid QVariant, which a reader can tell apart from a
// project whose id is 0.
QVariant ChatViewModel::activeProjectIdVariant() const {
  return activeProjectId_ ? QVariant::fromValue(*activeProjectId_) : QVariant();
}
// Id and name are both replaced before the single signal, so a listener does not see the new id
// beside the old name. A new name for the same id counts as a change.
void ChatViewModel::setActiveProject(std::optional<qint64> id, std::optional<QString> name) {
  if (activeProjectId_ == id && activeProjectName_ == name) return;
  activeProjectId_ = id;
  activeProjectName_ = std::move(name);
  Q_EMIT activeProjectChanged();
}
void ChatViewModel::setShouldFocusInput(bool on) { ZORVA_SET(shouldFocusInput_, on, shouldFocusInputChanged); }
void ChatViewModel::setCurrentToolStatus(const std::optional<QString>& text) {
  currentToolStatus_ = text;
}
void ChatViewModel::setShowImageSkeleton(bool on) { showImageSkeleton_ = on; }
void ChatViewModel::setWebSearchState(const WebSearchState& state) {
  webSearchState_ = state;
}

#undef ZORVA_SET

}  // namespace zorva
