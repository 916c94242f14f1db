// Sending, stopping and retrying, and the composer's attachments.
#include "api/APIClient.h"
#include "api/DateFormatters.h"
#include "chat/AttachmentUpload.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/GenerationType.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace zorva {

namespace {

QString localPathOf(const ChatFileAttachment& a) {
  return a.localURL ? (a.localURL->isLocalFile() ? a.localURL->toLocalFile() : a.localURL->toString()) : QString();
}

QString urlText(const std::optional<QUrl>& url) { return url ? url->toString(QUrl::FullyEncoded) : QString(); }

// The composer's text when files did not go out with the message.
QString uploadFailureText(const QStringList& names) {
  QStringList quoted;
  for (const QString& n : names) quoted << QStringLiteral("«%1»").arg(n);
  if (names.size() == 1)
    return QStringLiteral("Не удалось загрузить файл %1 — сообщение отправлено без него").arg(quoted.first());
  return QStringLiteral("Не удалось загрузить файлы %1 — сообщение отправлено без них").arg(quoted.join(QStringLiteral(", ")));
}

}  // namespace

qint64 ChatViewModel::localMessageId() {
  // 1000 to 9999, both included.
  const double r = std::clamp(clock_->randomUnit(), 0.0, 1.0);
  return 1000 + std::min<qint64>(8999, static_cast<qint64>(std::floor(r * 9000.0)));
}

QString ChatViewModel::nowText() const {
  return dateformatters::iso8601.string(
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(clock_->now() * 1000.0)), Qt::UTC));
}

QCoro::Task<void> ChatViewModel::sendMessage(std::optional<QString> textArgument,
                                             QList<ChatFileAttachment> fileAttachments) {
  QPointer<ChatViewModel> self(this);
  const QString text = textArgument.value_or(currentInput_);
  const QList<ChatFileAttachment> attachments =
      attachments_.files().isEmpty() ? fileAttachments : attachments_.files();
  if (text.isEmpty() && !attachments_.editImageUrl() && attachments.isEmpty()) co_return;

  const std::optional<QString> editUrl = attachments_.editImageUrl();
  QList<ChatFileAttachment> images;
  for (const auto& a : attachments)
    if (a.category == FileTypeCategory::image) images << a;
  const std::optional<QUrl> localImage = images.isEmpty() ? std::nullopt : images.first().localURL;
  // A picture on this computer (pasted, or an earlier message's own copy
  // chosen for editing) goes up like any attached picture: the service can
  // only use its own address. It is used only when no picture is attached.
  const std::optional<QString> editStaged = editUrl ? staging::stagedFile(QUrl(*editUrl)) : std::nullopt;
  const std::optional<QString> editFile = images.isEmpty() ? editStaged : std::nullopt;
  const bool editIsLocal = editUrl && QUrl(*editUrl).isLocalFile();
  // The pasted copy is ours to remove once it has gone up.
  const bool editOwned = attachments_.takeEditImageCopy();
  // The prompt may hold a secret the user pasted: its length only.
  logLine(u"📤 [ChatViewModel] sendMessage: length=%1, editImageUrl=%2, localImage=%3, attachments=%4", text.size(),
          logSnippet(editUrl.value_or(QStringLiteral("nil"))),
          (localImage ? urlText(localImage) : QStringLiteral("nil")), attachments.size());

  // The user's message as this window shows it: the first image (local copy,
  // else the image being edited), every other file, then the text.
  QList<MessageContent> userContent;
  if (localImage) {
    userContent << MessageContent::image(urlText(localImage));
    logLine(u"🖼️ [ChatViewModel] Added LOCAL image to userContent: %1", urlText(localImage));
  } else if (editUrl) {
    userContent << MessageContent::image(*editUrl);
    logLine(u"🖼️ [ChatViewModel] Added REMOTE image to userContent: %1", logSnippet(*editUrl));
  }
  logLine(u"📎 [ChatViewModel] attachmentsToSend: %1 items", attachments.size());
  for (const auto& a : attachments) {
    const bool isImage = a.category == FileTypeCategory::image;
    logLine(u"📎 [ChatViewModel] attachment: %1, category: %2, isImage: %3", a.filename, categoryName(a.category),
            isImage);
    if (isImage) continue;
    userContent << MessageContent::file(urlText(a.localURL), a.filename, a.mimeType.value_or(upload::fallbackMimeType));
    logLine(u"📎 [ChatViewModel] Added .file to userContent: %1", a.filename);
  }
  if (!text.isEmpty()) userContent << MessageContent::text(text);
  logLine(u"📝 [ChatViewModel] userContent has %1 items", userContent.size());

  // The chat is fixed now, even if the user opens another one during the uploads.
  const std::optional<Chat> chat = activeChat_;
  const qint64 chatId = chat ? chat->id : -1;

  ChatMessage userMessage;
  userMessage.id = localMessageId();
  userMessage.createdAt = nowText();
  userMessage.chatId = chatId;
  userMessage.role = ChatMessage::Role::user;
  userMessage.content = userContent;
  ChatMessage placeholder;
  placeholder.id = localMessageId();
  placeholder.createdAt = nowText();
  placeholder.chatId = chatId;
  placeholder.role = ChatMessage::Role::ai;
  placeholder.content = QList<MessageContent>{MessageContent::text(QString())};
  messages_.append(QList<ChatMessage>{userMessage, placeholder});

  setCurrentInput(QString());
  attachments_.setEditImageUrl(std::nullopt);
  attachments_.setFiles({});

  setIsGenerating(true);
  setGenerationError(std::nullopt);
  setGenerationHint(std::nullopt);

  const bool hasImage = !images.isEmpty() || editUrl.has_value();
  const QString type = detectGenerationType(text, hasImage);
  // The count the service must exceed for the answer to be finished: the
  // transcript before this send (the two local messages above not included).
  const int countBeforeSend = static_cast<int>(messages_.count()) - 2;
  generationRecord_.markStarted(chatId, chat ? countBeforeSend : 0, type, chat ? std::optional<QString>(chat->name) : std::nullopt);
  startGenerationHintTimer();
  if (streamHandler_) streamHandler_->generationStarted();

  QStringList imageUrls;
  QList<FileReference> fileUrls;
  std::optional<QString> editUploaded;
  if (!attachments.isEmpty() || editFile) {
    attachments_.setUploading(true);
    QList<UploadItem> items;
    for (const auto& a : attachments)
      items << UploadItem{a.localURL ? std::optional<QString>(localPathOf(a)) : std::nullopt, a.filename, a.mimeType,
                          a.category == FileTypeCategory::image};
    AttachmentUploader uploader(*api_);
    UploadResult uploaded = co_await uploader.uploadAttachments(items);
    if (editFile) {
      QList<UploadItem> edit{UploadItem{*editFile, QFileInfo(*editFile).fileName(), std::nullopt, true}};
      const UploadResult editResult = co_await uploader.uploadAttachments(edit);
      if (!editResult.imageUrls.isEmpty()) editUploaded = editResult.imageUrls.first();
    }
    // The message has gone out (or its files failed): the staged copies have
    // done their work either way.
    for (const auto& a : attachments)
      if (a.localURL && a.localURL->isLocalFile()) staging::removeStaged(a.localURL->toLocalFile());
    // A pasted picture is done with too, also when an attached picture went in its place.
    if (editOwned && editStaged) staging::removeStaged(*editStaged);
    if (!self) co_return;
    attachments_.setUploading(false);
    imageUrls = uploaded.imageUrls;
    fileUrls = uploaded.fileUrls;
    if (editUploaded) imageUrls = QStringList{*editUploaded};
    // The local message showed the staged copies, which are gone now: where
    // every file of a kind went up, it shows the service's copies instead.
    QStringList localFiles;
    for (const auto& a : attachments)
      if (a.category != FileTypeCategory::image) localFiles << urlText(a.localURL);
    const bool imagesUp = uploaded.imageUrls.size() == images.size() && !images.isEmpty();
    const bool filesUp = uploaded.fileUrls.size() == localFiles.size() && !localFiles.isEmpty();
    if ((imagesUp && localImage) || filesUp || editUploaded) {
      auto retarget = [&](ChatMessage& m) {
        if (!m.content) return;
        for (MessageContent& part : *m.content) {
          if (part.kind == MessageContent::Kind::image && imagesUp && localImage && part.value == urlText(localImage))
            part.value = uploaded.imageUrls.first();
          if (part.kind == MessageContent::Kind::image && editUploaded && part.value == *editUrl)
            part.value = *editUploaded;
          if (part.kind == MessageContent::Kind::file && filesUp) {
            const qsizetype at = localFiles.indexOf(part.value);
            if (at >= 0) part.value = uploaded.fileUrls.at(at).url;
          }
        }
      };
      // Local ids may repeat (the answer's placeholder can draw the same one).
      const qint64 id = userMessage.id;
      const int row = messages_.lastIndexWhere(
          [id](const ChatMessage& m) { return m.id == id && m.role == ChatMessage::Role::user; });
      if (!messages_.modifyAt(row, retarget)) {
        for (QList<ChatMessage>& parked : activeGenerationChats_)
          for (ChatMessage& m : parked)
            if (m.id == userMessage.id && m.role == ChatMessage::Role::user) retarget(m);
      }
    }
    // The message still goes out, but the user learns which files did not.
    if (editFile && !editUploaded) uploaded.failedFilenames.prepend(QStringLiteral("изображение"));
    if (!uploaded.failedFilenames.isEmpty()) setFileValidationError(uploadFailureText(uploaded.failedFilenames));
  }
  // An address on this computer means nothing to the service: only a web
  // address of the picture being edited goes out as it is.
  if (editUrl && !editIsLocal && imageUrls.isEmpty()) imageUrls = QStringList{*editUrl};
  if (editIsLocal && !editFile && images.isEmpty()) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] The picture to edit is not one of this app's copies; sent without it"));
    setFileValidationError(uploadFailureText({QStringLiteral("изображение")}));
  }

  if (!chat)
    backend_->createChat(selectedModel_, text, imageUrls, fileUrls, activeProjectId_);
  else
    backend_->sendMessage(chatId, text, imageUrls, fileUrls);
}

void ChatViewModel::stopGeneration() {
  if (!isGenerating_ || !activeChat_) {
    logLine(QStringLiteral("🛑 [ChatViewModel] stopGeneration: not generating or no active chat"));
    return;
  }
  const qint64 chatId = activeChat_->id;
  logLine(u"🛑 [ChatViewModel] Stopping generation for chatId: %1", chatId);
  backend_->stopGeneration(chatId);

  setIsGenerating(false);
  setCurrentToolStatus(std::nullopt);
  setWebSearchState(WebSearchState::empty());
  setShowImageSkeleton(false);
  setGenerationHint(std::nullopt);
  stopGenerationHintTimer();
  generationRecord_.markCompleted();
  generationRecord_.clearNoticeTracking();

  // Placeholders go; text already streamed stays.
  const int row = messages_.lastIndexWhere([](const ChatMessage& m) {
    return m.role == ChatMessage::Role::ai || m.role == ChatMessage::Role::assistant;
  });
  if (row >= 0)
    messages_.modifyAt(row, [](ChatMessage& m) {
      QList<MessageContent> parts = m.content.value_or(QList<MessageContent>{});
      parts.removeIf([](const MessageContent& p) {
        return p.kind == MessageContent::Kind::generating || p.kind == MessageContent::Kind::searchInProgress;
      });
      m.content = parts;
    });
  if (streamHandler_) streamHandler_->generationStopped();
  logLine(QStringLiteral("🛑 [ChatViewModel] Generation stopped"));
}

QCoro::Task<void> ChatViewModel::retryLastMessage() {
  QPointer<ChatViewModel> self(this);
  const int userRow = messages_.lastIndexWhere([](const ChatMessage& m) { return m.role == ChatMessage::Role::user; });
  QStringList texts;
  if (userRow >= 0 && messages_.at(userRow).content)
    for (const MessageContent& p : *messages_.at(userRow).content)
      if (p.kind == MessageContent::Kind::text) texts << p.value;
  if (texts.isEmpty()) {
    logLine(QStringLiteral("❌ [ChatViewModel] retryLastMessage: no user message found"));
    co_return;
  }
  const int answerRow = messages_.lastIndexWhere([](const ChatMessage& m) {
    return m.role == ChatMessage::Role::ai || m.role == ChatMessage::Role::assistant;
  });
  if (answerRow >= 0) messages_.removeAt(answerRow);
  setGenerationError(std::nullopt);
  co_await sendMessage(texts.first(), {});
}

void ChatViewModel::setEditImage(const QString& url, const QString& prompt) {
  setPendingEditImageUrl(url);
  setCurrentInput(prompt);
  setShouldFocusInput(true);
}

void ChatViewModel::setPastedEditImage(const QString& url) {
  attachments_.setPastedEditImage(url);
  setShouldFocusInput(true);
}

void ChatViewModel::clearPendingEditImage() { setPendingEditImageUrl(std::nullopt); }

bool ChatViewModel::addFileAttachment(const QString& filename, qint64 fileSize, const std::optional<QString>& mimeType,
                                      const QUrl& localURL) {
  return attachments_.add(filename, fileSize, mimeType, localURL, allowsMediaAttachments());
}

void ChatViewModel::removeFileAttachmentById(const QString& id) { removeFileAttachment(QUuid::fromString(id)); }

void ChatViewModel::clearFileAttachments() {
  attachments_.setFiles({});
  setFileValidationError(std::nullopt);
}

void ChatViewModel::send() { [[maybe_unused]] auto task = sendMessage(std::nullopt, {}); }
void ChatViewModel::retry() { [[maybe_unused]] auto task = retryLastMessage(); }

}  // namespace zorva
