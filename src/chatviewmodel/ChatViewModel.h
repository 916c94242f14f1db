#pragma once

#include "auth/User.h"
#include "platform/Clock.h"
#include "chat/ChatFrames.h"
#include "chat/ChatRecords.h"
#include "chat/SupportedFileTypes.h"
#include "chatviewmodel/ChatBackend.h"
#include "chatviewmodel/ChatCache.h"
#include "chatviewmodel/ChatList.h"
#include "chatviewmodel/ChatMessageListModel.h"
#include "chatviewmodel/ChatStreamHandling.h"
#include "chatviewmodel/ComposerAttachments.h"
#include "chatviewmodel/GenerationRecord.h"
#include "chatviewmodel/ModelCatalogue.h"
#include "chatviewmodel/StreamScreen.h"

#include <QObject>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// The state of one window's chat screen: the chat list, the open chat and its
// transcript, the composer's text and attachments, the model choice and the
// progress of a generation. Lives on the main thread, one per window.
//
// Construction installs the view model as the chat service's one event
// receiver (the newest view model wins; a destroyed one receives nothing).
// Events are re-posted onto the main thread and go to handleSocketEvent(),
// which forwards them to the stream handler (ChatStreamHandling).
//
// Every coroutine here catches its own errors (they run unawaited from views)
// and re-checks after each await that the view model still exists.
class APIClient;
class DataCacheManager;
class GenerationStateManager;

class ChatViewModel : public QObject, public StreamScreen {
  Q_OBJECT
  Q_PROPERTY(zorva::ChatListModel* chats READ chatsModel CONSTANT)
  Q_PROPERTY(zorva::ChatMessageListModel* messages READ messagesModel CONSTANT)
  Q_PROPERTY(QVariantMap activeChat READ activeChatVariant NOTIFY activeChatChanged)
  Q_PROPERTY(bool hasActiveChat READ hasActiveChat NOTIFY activeChatChanged)
  Q_PROPERTY(QString currentInput READ currentInput WRITE setCurrentInput NOTIFY currentInputChanged)
  Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY isGeneratingChanged)
  Q_PROPERTY(bool showingModelSelector READ showingModelSelector WRITE setShowingModelSelector NOTIFY
                 showingModelSelectorChanged)
  Q_PROPERTY(bool hasAttachments READ hasAttachments NOTIFY hasAttachmentsChanged)
  Q_PROPERTY(QString generationError READ generationErrorText NOTIFY generationErrorChanged)
  Q_PROPERTY(QString selectedModel READ selectedModel WRITE setSelectedModel NOTIFY selectedModelChanged)
  Q_PROPERTY(QVariantMap user READ userVariant NOTIFY userChanged)
  Q_PROPERTY(QVariant activeProjectId READ activeProjectIdVariant NOTIFY activeProjectChanged)

 public:
  // What a view model is made with; the defaults are the app's shared parts.
  struct Dependencies {
    ChatBackend* backend = nullptr;  // default: the shared chat service
    Clock* clock = nullptr;      // default: the system clock
    APIClient* api = nullptr;        // default: the shared API client (user record, uploads)
    DataCacheManager* cache = nullptr;                // default: the shared data cache
    GenerationStateManager* generationState = nullptr;  // default: the shared record
    // Starts loading the images of these messages into the image cache.
    std::function<void(const QList<ChatMessage>&)> prefetchImages;
  };

  explicit ChatViewModel(QObject* parent = nullptr);
  ChatViewModel(Dependencies deps, QObject* parent = nullptr);
  ~ChatViewModel() override;

  ChatBackend& backend() { return *backend_; }
  Clock& clock() override { return *clock_; }

  // ---- state ----
  ChatListModel* chatsModel() override { return chatList_.model(); }
  const QList<Chat>& chats() const override { return chatList_.chats(); }
  ChatMessageListModel* messagesModel() override { return &messages_; }
  const QList<ChatMessage>& messages() const override { return messages_.messages(); }
  void setMessages(const QList<ChatMessage>& messages) { messages_.setMessages(messages); }

  const std::optional<Chat>& activeChat() const override { return activeChat_; }
  void setActiveChat(const std::optional<Chat>& chat) override;
  // Shows a chat with the messages known so far (generating: its answer is
  // still streaming). When it is another chat, chatWillChange() goes first,
  // so the view of the chat shown until now builds none of the new rows.
  void showChat(const Chat& chat, const QList<ChatMessage>& messages, bool generating = false);
  bool hasActiveChat() const { return activeChat_.has_value(); }
  QVariantMap activeChatVariant() const;

  QString currentInput() const { return currentInput_; }
  void setCurrentInput(const QString& text);
  bool isGenerating() const override { return isGenerating_; }
  void setIsGenerating(bool on) override;
  QString connectionStatus() const { return connectionStatus_; }
  void setConnectionStatus(const QString& status);
  bool showingModelSelector() const { return showingModelSelector_; }
  void setShowingModelSelector(bool on);

  // Counts the changes of the streamed answer's content (for the log); each
  // sends one contentScroll().
  int contentUpdateTrigger() const override { return contentUpdateTrigger_; }
  void bumpContentUpdate() override {
    ++contentUpdateTrigger_;
    Q_EMIT contentScroll();
  }

  // The composer's files, picture to edit and refused-file message.
  ComposerAttachments& attachments() { return attachments_; }
  const std::optional<QString>& pendingEditImageUrl() const { return attachments_.editImageUrl(); }
  QString pendingEditImageUrlText() const { return attachments_.editImageUrl().value_or(QString()); }
  void setPendingEditImageUrl(const std::optional<QString>& url) { attachments_.setEditImageUrl(url); }
  QVariantList pendingFileAttachmentsVariant() const { return attachments_.filesVariant(); }
  PendingAttachmentsModel* pendingAttachmentsModel() { return attachments_.model(); }
  bool hasAttachments() const { return attachments_.hasAny(); }
  // Whether video and audio files may be attached with the chosen model.
  bool allowsMediaAttachments() const;
  const std::optional<QString>& fileValidationError() const { return attachments_.validationError(); }
  QString fileValidationErrorText() const { return attachments_.validationError().value_or(QString()); }
  void setFileValidationError(const std::optional<QString>& text) { attachments_.setValidationError(text); }
  void setFileValidationErrorText(const QString& text);
  bool isUploadingAttachments() const { return attachments_.isUploading(); }

  const std::optional<QString>& generationError() const override { return generationError_; }
  QString generationErrorText() const { return generationError_.value_or(QString()); }
  void setGenerationError(const std::optional<QString>& text) override;
  bool isRecovering() const { return isRecovering_; }
  const std::optional<QString>& generationHint() const { return generationHint_; }
  void setGenerationHint(const std::optional<QString>& text);

  struct CompletedInOtherChat {
    qint64 chatId = 0;
    QString chatName;
    bool operator==(const CompletedInOtherChat&) const = default;
  };
  const std::optional<CompletedInOtherChat>& completedInOtherChat() const { return completedInOtherChat_; }
  void setCompletedInOtherChat(const std::optional<CompletedInOtherChat>& notice);

  const std::optional<User>& user() const { return user_; }
  QVariantMap userVariant() const;

  const std::optional<qint64>& activeProjectId() const { return activeProjectId_; }
  const std::optional<QString>& activeProjectName() const { return activeProjectName_; }
  QVariant activeProjectIdVariant() const;
  QString activeProjectNameText() const { return activeProjectName_.value_or(QString()); }
  void setActiveProject(std::optional<qint64> id, std::optional<QString> name);

  bool shouldFocusInput() const { return shouldFocusInput_; }
  void setShouldFocusInput(bool on);

  const std::optional<QString>& currentToolStatus() const { return currentToolStatus_; }
  QString currentToolStatusText() const { return currentToolStatus_.value_or(QString()); }
  void setCurrentToolStatus(const std::optional<QString>& text) override;
  bool showImageSkeleton() const { return showImageSkeleton_; }
  void setShowImageSkeleton(bool on) override;
  const WebSearchState& webSearchState() const override { return webSearchState_; }
  void setWebSearchState(const WebSearchState& state) override;

  using StreamedArtifact = zorva::StreamedArtifact;
  const std::optional<StreamedArtifact>& lastStreamedArtifact() const { return lastStreamedArtifact_; }
  void setLastStreamedArtifact(const std::optional<StreamedArtifact>& a) override { lastStreamedArtifact_ = a; }
  void announceAnswerFinished() override { Q_EMIT answerFinished(); }

  // Transcripts of chats whose answer still streams while another chat is open.
  const ParkedTranscripts& activeGenerationChats() const { return activeGenerationChats_; }

  // ---- models ----
  QString selectedModel() const { return selectedModel_; }
  // Remembers every assignment, also of the same value.
  void setSelectedModel(const QString& id);
  QString defaultModelId() const { return models::defaultModelId; }
  std::optional<ModelInfo> selectedModelInfo() const { return models::find(selectedModel_); }
  QList<ModelInfo> availableModels() const;
  QList<ModelInfo> allModelsForSelector() const { return models::forSelector(); }
  QList<ModelInfo> extraModelsForSettings() const { return models::extras(); }
  bool hasExtraModelsEnabled() const;
  Q_INVOKABLE bool isExtraModelEnabled(const QString& id) const;
  Q_INVOKABLE void toggleExtraModel(const QString& id);

  // ---- lifecycle ----
  Q_INVOKABLE void connect();
  Q_INVOKABLE void reconnect();
  void startGenerationHintTimer();
  void stopGenerationHintTimer() override;

  // ---- chats and navigation ----
  // Each of these catches its own errors: a log line, the state unchanged.
  QCoro::Task<void> loadData();
  // Starts the background prefetch of recent chats' messages; `loadProjects`
  // (when given) reloads the projects when their cache is stale.
  void prefetchRelatedData(std::function<QCoro::Task<void>()> loadProjects = {});
  QCoro::Task<void> loadChats();
  QCoro::Task<void> fetchCurrentUser();
  QCoro::Task<void> toggleFavorite(Chat chat);
  QCoro::Task<void> deleteChat(Chat chat);
  QCoro::Task<void> renameChat(Chat chat, QString newName);
  Q_INVOKABLE void createChat();
  Q_INVOKABLE void createChatInProject(qint64 projectId, const QString& projectName);
  QCoro::Task<void> selectChat(Chat chat);
  QCoro::Task<void> navigateToChat(qint64 chatId);
  QCoro::Task<void> recoverFromBackground();

  // ---- sending ----
  // `text` none: the composer's text. `fileAttachments` are used only when the
  // composer holds none.
  QCoro::Task<void> sendMessage(std::optional<QString> text = std::nullopt,
                                QList<ChatFileAttachment> fileAttachments = {});
  Q_INVOKABLE void stopGeneration();
  QCoro::Task<void> retryLastMessage();
  Q_INVOKABLE void setEditImage(const QString& url, const QString& prompt);
  // A picture pasted from the clipboard (its staged copy) becomes the image
  // to edit; the text typed so far stays. The copy is removed when the
  // picture leaves the composer, or once it has gone out with a message.
  void setPastedEditImage(const QString& url);
  Q_INVOKABLE void clearPendingEditImage();
  // `localURL` is the staged copy (see AttachmentStaging.h). Returns whether
  // the file was taken; a refused file's message shows for 3 s.
  bool addFileAttachment(const QString& filename, qint64 fileSize, const std::optional<QString>& mimeType,
                         const QUrl& localURL);
  // Shows a refused attachment's message for 3 s (a newer message stays).
  void showFileValidationError(const QString& message) { attachments_.showValidationError(message); }
  // Removes the file and its staged copy.
  void removeFileAttachment(const QUuid& id) { attachments_.remove(id); }
  Q_INVOKABLE void removeFileAttachmentById(const QString& id);
  Q_INVOKABLE void clearFileAttachments();
  const QList<ChatFileAttachment>& pendingFileAttachments() const { return attachments_.files(); }
  Q_INVOKABLE void send();
  Q_INVOKABLE void retry();

  // Starters for views: run the operation above without waiting for it.
  Q_INVOKABLE void openChat(qint64 chatId);
  Q_INVOKABLE void deleteChatById(qint64 chatId);
  Q_INVOKABLE void renameChatById(qint64 chatId, const QString& newName);

  // ---- streaming ----
  // Applies one event of the chat socket; the receiver installed at
  // construction calls it on the main thread, in the order of arrival.
  void handleSocketEvent(const SocketEvent& event);
  ChatStreamHandling* streamHandler() { return streamHandler_.get(); }
  void setStreamHandler(std::unique_ptr<ChatStreamHandling> handler);

 Q_SIGNALS:
  void activeChatChanged();
  // Another chat is about to be shown: its messages, then the chat itself.
  void chatWillChange();
  void currentInputChanged();
  void isGeneratingChanged();
  void showingModelSelectorChanged();
  // The last message grew or changed shape; the transcript follows it.
  void contentScroll();
  void pendingEditImageUrlChanged();
  void pendingFileAttachmentsChanged();
  void hasAttachmentsChanged();
  void fileValidationErrorChanged();
  void isUploadingAttachmentsChanged();
  void generationErrorChanged();
  void selectedModelChanged();
  void userChanged();
  void activeProjectChanged();
  void shouldFocusInputChanged();
  // The enabled extra models changed (derived lists must be read again).
  void modelsChanged();
  // An answer streamed to its end (not stopped, failed or let go); the app
  // counts it towards the review prompt.
  void answerFinished();

 private:
  void setupBindings();
  void adoptListedName();
  QCoro::Task<void> handleOrganizationChange();
  qint64 localMessageId();
  QString nowText() const;

  void setUser(const std::optional<User>& user);
  void prefetchImagesOf(const QList<ChatMessage>& messages);

  void setIsRecovering(bool on);

  // Counts the selections, so one that waits for its stored transcript
  // knows when a later one came.
  quint64 selectionSerial_ = 0;
  std::unique_ptr<ChatServiceBackend> ownBackend_;
  ChatBackend* backend_ = nullptr;
  Clock* clock_ = nullptr;
  APIClient* api_ = nullptr;
  ChatCache cache_;
  GenerationRecord generationRecord_;
  std::function<void(const QList<ChatMessage>&)> prefetchImages_;
  std::unique_ptr<ChatStreamHandling> streamHandler_;

  ChatList chatList_;
  ChatMessageListModel messages_;
  std::optional<Chat> activeChat_;
  QString currentInput_;
  bool isGenerating_ = false;
  QString connectionStatus_ = QStringLiteral("Connecting...");
  bool showingModelSelector_ = false;
  int contentUpdateTrigger_ = 0;
  ComposerAttachments attachments_;
  std::optional<QString> generationError_;
  bool isRecovering_ = false;
  std::optional<QString> generationHint_;
  std::optional<CompletedInOtherChat> completedInOtherChat_;
  QString selectedModel_;
  std::optional<User> user_;
  std::optional<qint64> activeProjectId_;
  std::optional<QString> activeProjectName_;
  bool shouldFocusInput_ = false;
  ParkedTranscripts activeGenerationChats_;
  std::optional<QString> currentToolStatus_;
  bool showImageSkeleton_ = false;
  WebSearchState webSearchState_;
  std::optional<StreamedArtifact> lastStreamedArtifact_;
  Clock::TimerId generationHintTimer_ = 0;
  QMetaObject::Connection organizationObserver_;
};

}  // namespace zorva
