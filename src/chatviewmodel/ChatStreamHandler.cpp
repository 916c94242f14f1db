#include "chatviewmodel/ChatStreamHandler.h"

#include "api/DateFormatters.h"
#include "app/ReviewManager.h"
#include "chat/GenerationStateManager.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/GenerationTracking.h"
#include "chatviewmodel/ToolPlaceholders.h"
#include "chatviewmodel/WebSearchStreaming.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>

namespace zorva {

using Kind = MessageContent::Kind;
using namespace streaming;

std::unique_ptr<ChatStreamHandling> makeChatStreamHandler(ChatViewModel& viewModel) {
  return std::make_unique<ChatStreamHandler>(viewModel);
}

namespace {

// Tool contents and arguments come from the service: a few hundred characters
// of them say enough in a log line.
QString dump(const QJsonObject& o) {
  return logSnippet(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

QString describe(const SocketEvent& e) {
  switch (e.kind) {
    case SocketEvent::Kind::disconnected:
      return QStringLiteral("disconnected(") + logSnippet(e.disconnectError.value_or(QStringLiteral("nil"))) + QStringLiteral(")");
    case SocketEvent::Kind::textChunk: return QStringLiteral("textChunk");
    case SocketEvent::Kind::thinkingChunk: return QStringLiteral("thinkingChunk");
    case SocketEvent::Kind::toolStart: return QStringLiteral("toolStart(tool: \"") + logSnippet(e.tool) + QStringLiteral("\")");
    case SocketEvent::Kind::toolEnd:
      return QStringLiteral("toolEnd(tool: \"") + logSnippet(e.tool) + QStringLiteral("\", content: ") +
             (e.toolContent ? dump(*e.toolContent) : QStringLiteral("nil")) + QStringLiteral(")");
    case SocketEvent::Kind::creation:
      return QStringLiteral("creation(chat: ") + QString::number(e.chat ? e.chat->id : -1) + QStringLiteral(")");
    case SocketEvent::Kind::artifactChunk:
      return QStringLiteral("artifactChunk(tool: \"") + logSnippet(e.tool) + QStringLiteral("\", args: ") + dump(e.args) +
             QStringLiteral(")");
    case SocketEvent::Kind::message: return QStringLiteral("message");
    case SocketEvent::Kind::error:
      return QStringLiteral("error(chatId: ") + (e.chatId ? QString::number(*e.chatId) : QStringLiteral("nil")) +
             QStringLiteral(", message: \"") + logSnippet(e.text) + QStringLiteral("\")");
    case SocketEvent::Kind::connected: return QStringLiteral("connected");
    case SocketEvent::Kind::streamEnd: return QStringLiteral("streamEnd");
  }
  return QString();
}

QString partsDescription(const QList<MessageContent>& parts) {
  QStringList out;
  for (const MessageContent& p : parts) out.append(dump(p.toJson()));
  return QStringLiteral("[") + out.join(QStringLiteral(", ")) + QStringLiteral("]");
}

bool isAssistant(const ChatMessage& m) {
  return m.role == ChatMessage::Role::ai || m.role == ChatMessage::Role::assistant;
}

}  // namespace

ChatStreamHandler::ChatStreamHandler(ChatViewModel& viewModel)
    : vm_(viewModel), clock_(viewModel.clock()),
      citationSettings_(CitationSettings::fromAppInfo()) {
  // A chat switch replaces the screen's list; a generation shown there moves
  // to its parked copy first.
  QObject::connect(vm_.messagesModel(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { parkBeforeReset(); });
  // Another organization's screen has nothing to do with an answer still
  // streaming for the old one: it is let go, not parked or cached there.
  organizationObserver_ = NotificationCenter::defaultCenter().observe(
      notifications::organizationDidChange, this, [this](const Notification&) {
        pendingErrors_.clear();
        abandonGeneration();
      });
  QObject::connect(&vm_, &ChatViewModel::activeChatChanged, this, [this] { showPendingError(); });
}

void ChatStreamHandler::showPendingError() {
  if (!vm_.activeChat()) return;
  const auto it = pendingErrors_.constFind(vm_.activeChat()->id);
  if (it == pendingErrors_.constEnd()) return;
  const QString text = it.value();
  pendingErrors_.erase(it);
  vm_.setGenerationError(text);
  QPointer<ChatStreamHandler> self(this);
  clock_.schedule(errorDisplayDelay, this, [self, text] {
    if (self && self->vm_.generationError() == text) self->vm_.setGenerationError(std::nullopt);
  });
}

void ChatStreamHandler::letGenerationGo() {
  const bool wasOpen = open_;
  const bool shown = wasOpen && onScreen();
  abandonGeneration();
  if (shown) {
    vm_.setIsGenerating(false);
    vm_.setCurrentToolStatus(std::nullopt);
    vm_.setShowImageSkeleton(false);
    vm_.stopGenerationHintTimer();
  }
}

void ChatStreamHandler::chatDeleted(qint64 chatId) {
  pendingErrors_.remove(chatId);
  if (!open_ || owner_ != chatId) return;
  logLine(u"🗑️ [ChatViewModel] Letting go of the answer of deleted chat %1", chatId);
  letGenerationGo();
  markGenerationCompleted();
}

void ChatStreamHandler::generationRecovered() {
  if (!open_) return;
  if (owner_ >= 0) pendingErrors_.remove(owner_);
  letGenerationGo();
}

void ChatStreamHandler::abandonGeneration() {
  if (open_) vm_.activeGenerationChats().remove(owner_);
  if (open_) discarding_ = true;
  open_ = false;
  liveHoldsGeneration_ = false;
  chunkBuffer_.clear();
  thinkingBuffer_.clear();
  stopBeat();
  isReconnectReplay_ = false;
  replay_.reset();
  cancelReconnectTimeout();
  cancelImageWatchdog();
  skeleton_ = false;
  artifactBuffer_.clear();
}

ChatStreamHandler::~ChatStreamHandler() {
  QObject::disconnect(organizationObserver_);
  for (Clock::TimerId id : {beatTimer_, reconnectTimeout_, imageWatchdog_})
    if (id) clock_.cancel(id);
}

// ---- which transcript ----

qint64 ChatStreamHandler::screenKey() const { return vm_.activeChat() ? vm_.activeChat()->id : -1; }

QString ChatStreamHandler::chatName(qint64 chatId) const {
  if (vm_.activeChat() && vm_.activeChat()->id == chatId) return vm_.activeChat()->name;
  for (const Chat& c : vm_.chats())
    if (c.id == chatId) return c.name;
  return QString();
}

ChatStreamHandler::Transcript ChatStreamHandler::transcript() {
  if (open_) {
    auto& parked = vm_.activeGenerationChats();
    if (auto it = parked.find(owner_); it != parked.end()) return {&it.value()};
    liveHoldsGeneration_ = true;
  }
  return {};
}

int ChatStreamHandler::count(const Transcript& t) const {
  return t.parked ? static_cast<int>(t.parked->size()) : vm_.messagesModel()->count();
}

const ChatMessage& ChatStreamHandler::at(const Transcript& t, int row) const {
  return t.parked ? t.parked->at(row) : vm_.messagesModel()->at(row);
}

void ChatStreamHandler::edit(const Transcript& t, int row, const std::function<void(ChatMessage&)>& fn) {
  if (t.parked) {
    if (row >= 0 && row < t.parked->size()) fn((*t.parked)[row]);
    return;
  }
  vm_.messagesModel()->editInPlace(row, fn);
}

void ChatStreamHandler::append(const Transcript& t, const ChatMessage& message) {
  if (t.parked)
    t.parked->append(message);
  else
    vm_.messagesModel()->append(message);
}

int ChatStreamHandler::lastAssistantIndex(const Transcript& t) const {
  for (int i = count(t) - 1; i >= 0; --i)
    if (isAssistant(at(t, i))) return i;
  return -1;
}

ChatMessage ChatStreamHandler::newAssistantMessage(const QList<MessageContent>& parts) const {
  ChatMessage m;
  m.id = QRandomGenerator::global()->bounded(1000, 10000);
  m.createdAt = dateformatters::iso8601.string(QDateTime::fromMSecsSinceEpoch(qint64(clock_.now() * 1000.0), Qt::UTC));
  m.chatId = open_ ? owner_ : screenKey();
  m.role = ChatMessage::Role::ai;
  m.content = parts;
  m.usageTokens = 0;
  return m;
}

void ChatStreamHandler::raiseContentSignal(const Transcript& t) {
  if (t.isLive()) vm_.bumpContentUpdate();
}

void ChatStreamHandler::setToolStatus(const std::optional<QString>& text) {
  if (onScreen()) vm_.setCurrentToolStatus(text);
}

void ChatStreamHandler::setSkeleton(bool on) {
  skeleton_ = on;
  if (onScreen()) vm_.setShowImageSkeleton(on);
}

// ---- the generation ----

void ChatStreamHandler::openGeneration(qint64 owner) {
  open_ = true;
  owner_ = owner;
  liveHoldsGeneration_ = true;
}

void ChatStreamHandler::generationStarted() {
  discarding_ = false;
  if (open_) {
    // A new send while an earlier answer still streams in another chat: the
    // socket cannot tell the two apart, so the earlier one is let go (cached
    // as it stands) rather than left "generating" for ever.
    flushStreamingBuffer();
    closeGeneration(false);
  }
  openGeneration(screenKey());
}

void ChatStreamHandler::generationStopped() {
  isReconnectReplay_ = false;
  replay_.reset();
  cancelReconnectTimeout();
  open_ = false;
}

void ChatStreamHandler::followRunningGeneration() {
  if (!open_ && vm_.isGenerating()) openGeneration(screenKey());
}

void ChatStreamHandler::parkBeforeReset() {
  if (!open_ || !liveHoldsGeneration_) return;
  liveHoldsGeneration_ = false;
  auto& parked = vm_.activeGenerationChats();
  if (parked.contains(owner_)) return;
  parked.insert(owner_, vm_.messages());
  logLine(u"💾 [ChatViewModel] Saved %1 messages for generating chat %2", vm_.messages().size(), owner_);
}

void ChatStreamHandler::closeGeneration(bool cacheLiveTranscript) {
  const Transcript t = transcript();
  if (open_ && t.parked) {
    const QList<ChatMessage> parked = *t.parked;
    vm_.activeGenerationChats().remove(owner_);
    if (owner_ >= 0) vm_.cacheMessages(parked, owner_);
  } else if (cacheLiveTranscript) {
    const qint64 chatId = open_ ? owner_ : screenKey();
    if (chatId >= 0) {
      vm_.cacheMessages(vm_.messages(), chatId);
      vm_.activeGenerationChats().remove(chatId);
    }
  }
  open_ = false;
  liveHoldsGeneration_ = false;
}

// The stored record of the generation in flight follows the chat it belongs to.
void ChatStreamHandler::rekeyPendingGeneration(const Chat& chat) {
  const std::optional<PendingGeneration> pending = vm_.generationState_->getPending();
  if (pending && pending->chatId == -1)
    vm_.markGenerationStarted(chat.id, pending->lastMessageCount, pending->type, chat.name);
}

void ChatStreamHandler::markGenerationCompleted() {
  vm_.markGenerationCompleted();
  vm_.clearTrackedGeneration();
}

// ---- events ----

void ChatStreamHandler::handleSocketEvent(const SocketEvent& event) {
  using K = SocketEvent::Kind;
  if (event.kind != K::textChunk && event.kind != K::thinkingChunk)
    logLine(QStringLiteral("📩 [ChatViewModel] handleSocketEvent: ") + describe(event));
  switch (event.kind) {
    case K::textChunk:
    case K::thinkingChunk:
    case K::toolStart:
    case K::toolEnd:
    case K::creation:
    case K::artifactChunk:
    case K::streamEnd: cancelReconnectTimeout(); break;
    default: break;
  }
  if (discarding_ && !open_ && !vm_.isGenerating()) {
    switch (event.kind) {
      case K::streamEnd:
      case K::error:
        // The stream that was let go is over.
        discarding_ = false;
        return;
      case K::textChunk:
      case K::thinkingChunk:
      case K::toolStart:
      case K::toolEnd:
      case K::creation:
      case K::artifactChunk: return;
      default: break;
    }
  }
  followRunningGeneration();
  switch (event.kind) {
    case K::textChunk: bufferStreamingChunk(event.text, false); break;
    case K::thinkingChunk: bufferStreamingChunk(event.text, true); break;
    case K::toolStart: onToolStart(event.tool); break;
    case K::toolEnd: onToolEnd(event.tool, event.toolContent); break;
    case K::creation:
      if (event.chat) onCreation(*event.chat);
      break;
    case K::artifactChunk: onArtifactChunk(event.tool, event.args); break;
    case K::error: onError(event); break;
    case K::connected: onConnected(); break;
    case K::streamEnd: onStreamEnd(); break;
    case K::disconnected:
    case K::message: break;
  }
}

void ChatStreamHandler::onToolStart(const QString& tool) {
  flushStreamingBuffer();
  const QString lower = tool.toLower();
  logLine(QStringLiteral("🎯🎯🎯 [ChatViewModel] GOT .toolStart! tool=") + logSnippet(tool));
  logLine(QStringLiteral("🛠️ [ChatViewModel] Tool Start: ") + logSnippet(tool) + QStringLiteral(" (lower: ") + logSnippet(lower) + QStringLiteral(")"));

  if (const auto type = generationTypeForTool(tool)) {
    const std::optional<qint64> chatId = open_ ? (owner_ >= 0 ? std::optional<qint64>(owner_) : std::nullopt)
                                               : (vm_.activeChat() ? std::optional<qint64>(vm_.activeChat()->id) : std::nullopt);
    if (chatId) {
      const QString name = chatName(*chatId);
      generationtracking::trackGeneration(*chatId, *type, name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                                          clock_.now());
    }
  }

  switch (toolFamily(tool)) {
    case ToolFamily::artifact:
      artifactBuffer_.clear();
      appendArtifactPlaceholder();
      return;
    case ToolFamily::webSearch:
      logLine(QStringLiteral("🔍 [ChatViewModel] Detected web search tool (") + logSnippet(tool) +
              QStringLiteral("), showing search placeholder..."));
      if (onScreen()) vm_.setWebSearchState(WebSearchState{true, QString(), std::nullopt});
      appendSearchPlaceholder(QString());
      return;
    case ToolFamily::video:
      logLine(QStringLiteral("🎬 [ChatViewModel] Detected video tool (") + logSnippet(tool) + QStringLiteral("), appending placeholder..."));
      appendGeneratingPlaceholder(QStringLiteral("video"));
      setToolStatus(QStringLiteral("Создание видео..."));
      return;
    case ToolFamily::image: {
      logLine(QStringLiteral("🛠️ [ChatViewModel] Detected image tool (") + logSnippet(tool) + QStringLiteral("), appending placeholder..."));
      appendGeneratingPlaceholder(QStringLiteral("image"));
      setToolStatus(QStringLiteral("Generating image..."));
      cancelImageWatchdog();
      QPointer<ChatStreamHandler> self(this);
      imageWatchdog_ = clock_.schedule(imageWatchdogDelay, this, [self] {
        if (!self) return;
        self->imageWatchdog_ = 0;
        if (!self->open_ && !self->vm_.isGenerating()) return;
        if (!self->skeleton_) return;
        logLine(QStringLiteral("⏱️ [ChatViewModel] Image watchdog fired — no tool_end in 180s, force-finishing"));
        self->handleImageToolEnd(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                             {QStringLiteral("text"), imageTimeoutText}});
        if (self->onScreen()) self->vm_.setIsGenerating(false);
        self->isReconnectReplay_ = false;
        self->setToolStatus(std::nullopt);
        self->setSkeleton(false);
        self->vm_.stopGenerationHintTimer();
        self->closeGeneration(false);
      });
      return;
    }
    case ToolFamily::document:
      logLine(QStringLiteral("📄 [ChatViewModel] Detected document tool (") + logSnippet(tool) +
              QStringLiteral("), appending file placeholder..."));
      appendGeneratingPlaceholder(QStringLiteral("file"));
      setToolStatus(QStringLiteral("Создаю файл..."));
      return;
    case ToolFamily::other: setToolStatus(QStringLiteral("Starting ") + tool + QStringLiteral("...")); return;
  }
}

void ChatStreamHandler::onArtifactChunk(const QString& tool, const QJsonObject& args) {
  switch (argumentsToolFamily(tool)) {
    case ToolFamily::artifact: handleArtifactChunk(args); return;
    case ToolFamily::webSearch: {
      logLine(QStringLiteral("🔍 [ChatViewModel] Web search args: ") + dump(args));
      const QJsonValue query = args.value(QStringLiteral("query"));
      if (!query.isString()) return;
      logLine(QStringLiteral("🔍 [ChatViewModel] Search query: ") + logSnippet(query.toString()));
      if (onScreen()) {
        WebSearchState state = vm_.webSearchState();
        state.query = query.toString();
        state.isSearching = true;
        vm_.setWebSearchState(state);
      }
      updateSearchPlaceholder(query.toString());
      return;
    }
    default: break;
  }
  updateToolStatus(tool, args);
  if (argumentsToolFamily(tool) != ToolFamily::image) return;
  const Transcript t = transcript();
  if (count(t) == 0) return;
  const ChatMessage& last = at(t, count(t) - 1);
  if (!hasKind(last.content.value_or(QList<MessageContent>()), Kind::generating)) {
    logLine(QStringLiteral("🛠️ [ChatViewModel] First tool_call_args for image tool, appending placeholder..."));
    appendGeneratingPlaceholder(QStringLiteral("image"));
  }
}

void ChatStreamHandler::onToolEnd(const QString& tool, const std::optional<QJsonObject>& content) {
  const QString text = content ? dump(*content) : QStringLiteral("{}");
  logLine(QStringLiteral("🛠️ [ChatViewModel] Tool End: ") + logSnippet(tool) + QStringLiteral(", lowerTool: ") + logSnippet(tool.toLower()) +
          QStringLiteral(", content: ") + text);
  switch (toolFamily(tool)) {
    case ToolFamily::artifact:
      if (content) {
        logLine(QStringLiteral("🎨 [ChatViewModel] Artifact tool_end content: ") + text);
        artifactBuffer_.takeFinal(*content);
      }
      finalizeArtifact();
      break;
    case ToolFamily::webSearch:
      logLine(QStringLiteral("🔍 [ChatViewModel] Web search completed! Content: ") + text);
      if (content) handleWebSearchEnd(*content);
      if (onScreen()) vm_.setWebSearchState(WebSearchState::empty());
      break;
    case ToolFamily::video: {
      logLine(QStringLiteral("🎬 [ChatViewModel] Video tool_end! Content: ") + text);
      if (!content) break;
      const QJsonValue url = content->value(QStringLiteral("videoUrl"));
      if (url.isString() && !url.toString().isEmpty()) {
        logLine(QStringLiteral("🎬 [ChatViewModel] Got videoUrl: ") + logSnippet(url.toString()));
        handleVideoToolEnd(url.toString());
      } else if (const QJsonValue t = content->value(QStringLiteral("text")); t.isString()) {
        logLine(QStringLiteral("❌ [ChatViewModel] Video tool_end without videoUrl, text: ") + logSnippet(t.toString()));
        appendTextToMessage(t.toString());
      }
      break;
    }
    case ToolFamily::image: {
      logLine(QStringLiteral("🖼️ [ChatViewModel] Matched image tool! Calling handleImageToolEnd..."));
      // "loading" says the image is still being made: the watchdog keeps
      // guarding it and no safety finish cuts the generation short.
      const bool stillLoading = content && content->value(QStringLiteral("loading")).toBool(false);
      if (!stillLoading) cancelImageWatchdog();
      if (!content) {
        logLine(QStringLiteral("❌ [ChatViewModel] content is nil!"));
        break;
      }
      handleImageToolEnd(*content);
      if (!stillLoading && !content->value(QStringLiteral("imageUrl")).isString()) {
        logLine(QStringLiteral("⚠️ [ChatViewModel] Image tool_end without imageUrl — scheduling safety finish in 5s"));
        scheduleSafetyFinish();
      }
      break;
    }
    case ToolFamily::document: {
      logLine(QStringLiteral("📄 [ChatViewModel] Document tool_end! Content: ") + text);
      std::optional<QString> link;
      if (content) {
        if (const QJsonValue v = content->value(QStringLiteral("fileUrl")); v.isString())
          link = v.toString();
        else if (const QJsonValue v2 = content->value(QStringLiteral("file_url")); v2.isString())
          link = v2.toString();
      }
      if (content && link && !link->isEmpty()) {
        auto textOf = [&content](const char* a, const char* b) -> std::optional<QString> {
          if (const QJsonValue v = content->value(QLatin1String(a)); v.isString()) return v.toString();
          if (b)
            if (const QJsonValue v = content->value(QLatin1String(b)); v.isString()) return v.toString();
          return std::nullopt;
        };
        const QString filename = textOf("filename", nullptr).value_or(QStringLiteral("file"));
        const QString mime = textOf("mimeType", "mime_type").value_or(QStringLiteral("application/octet-stream"));
        handleFileToolEnd(*link, filename, mime);
      } else {
        logLine(QStringLiteral("⚠️ [ChatViewModel] Document tool_end without fileUrl"));
        hasGeneratingPlaceholder_ = false;
        generatingPlaceholderType_.clear();
        removeGeneratingPlaceholder(QStringLiteral("file"));
      }
      break;
    }
    case ToolFamily::other:
      logLine(QStringLiteral("⚠️ [ChatViewModel] Tool '") + logSnippet(tool) + QStringLiteral("' did not match image patterns"));
      break;
  }
  setToolStatus(std::nullopt);
}

void ChatStreamHandler::scheduleSafetyFinish() {
  QPointer<ChatStreamHandler> self(this);
  clock_.schedule(safetyFinishDelay, this, [self] {
    if (!self) return;
    if (!self->open_ && !self->vm_.isGenerating()) return;
    logLine(QStringLiteral("⚠️ [ChatViewModel] Safety finish: no streamEnd received after tool_end error, finishing now"));
    if (self->onScreen()) self->vm_.setIsGenerating(false);
    self->isReconnectReplay_ = false;
    self->cancelReconnectTimeout();
    self->setToolStatus(std::nullopt);
    self->setSkeleton(false);
    self->vm_.stopGenerationHintTimer();
    self->closeGeneration(false);
  });
}

void ChatStreamHandler::onCreation(const Chat& chat) {
  vm_.chatsModel()->insertAt(0, chat);
  auto& parked = vm_.activeGenerationChats();
  bool generationParked = false;
  if (open_ && owner_ == -1) {
    if (parked.contains(-1)) {
      parked.insert(chat.id, parked.take(-1));
      generationParked = true;
    }
    owner_ = chat.id;
  } else if (open_) {
    generationParked = parked.contains(owner_);
  }
  // Only a screen still on the new-chat state that shows this answer takes
  // the chat; a user who moved on stays where they are.
  if (!vm_.activeChat() && !generationParked) {
    vm_.setActiveChat(chat);
  } else {
    logLine(QStringLiteral("💾 [ChatViewModel] Chat created while user is in another chat, saved to background: ") +
            QString::number(chat.id));
  }
  rekeyPendingGeneration(chat);
  if (chat.projectId) {
    NotificationCenter::defaultCenter().post(notifications::projectChatCreated, {},
                                             {{QStringLiteral("chat"), QVariant::fromValue(chat.toJson().toVariantMap())}});
    logLine(QStringLiteral("📢 [ChatViewModel] Posted projectChatCreated notification for chat ") + QString::number(chat.id) +
            QStringLiteral(" in project ") + QString::number(*chat.projectId));
  }
}

void ChatStreamHandler::onError(const SocketEvent& event) {
  logLine(u"❌ [ChatViewModel] Server error: %1, chatId: %2", logSnippet(event.text), event.chatId.value_or(-1));
  flushStreamingBuffer();
  stopBeat();
  const bool shown = onScreen();
  if (shown) vm_.setIsGenerating(false);
  isReconnectReplay_ = false;
  replay_.reset();
  cancelReconnectTimeout();
  setToolStatus(std::nullopt);
  setSkeleton(false);
  vm_.stopGenerationHintTimer();
  markGenerationCompleted();
  const qint64 chatOfAnswer = owner_;
  const bool wasOpen = open_;
  closeGeneration(false);
  if (!shown) {
    // The user is in another chat: the error waits for the chat it ended.
    if (wasOpen && chatOfAnswer >= 0) pendingErrors_.insert(chatOfAnswer, event.text);
    return;
  }
  vm_.setGenerationError(event.text);
  QPointer<ChatStreamHandler> self(this);
  clock_.schedule(errorDisplayDelay, this, [self] {
    if (self) self->vm_.setGenerationError(std::nullopt);
  });
}

void ChatStreamHandler::onConnected() {
  if (!open_ && !vm_.isGenerating()) return;
  logLine(QStringLiteral("🔌 [ChatViewModel] Reconnected during generation — enabling replay dedup"));
  // What was received before the drop is the yardstick of the replay.
  flushStreamingBuffer();
  const Transcript t = transcript();
  QString shown;
  if (count(t) > 0) shown = joinedText(at(t, count(t) - 1).content.value_or(QList<MessageContent>()));
  replay_.emplace(shown);
  isReconnectReplay_ = true;
  cancelReconnectTimeout();
  QPointer<ChatStreamHandler> self(this);
  reconnectTimeout_ = clock_.schedule(reconnectTimeoutDelay, this, [self] {
    if (!self) return;
    self->reconnectTimeout_ = 0;
    if (!self->open_ && !self->vm_.isGenerating()) return;
    logLine(QStringLiteral("🔌 [ChatViewModel] Reconnect timeout (120s) — generation likely ended, resetting state"));
    if (self->onScreen()) self->vm_.setIsGenerating(false);
    self->isReconnectReplay_ = false;
    self->replay_.reset();
    self->setToolStatus(std::nullopt);
    self->setSkeleton(false);
    self->vm_.stopGenerationHintTimer();
    self->markGenerationCompleted();
    self->closeGeneration(false);
  });
}

void ChatStreamHandler::onStreamEnd() {
  flushStreamingBuffer();
  stopBeat();
  cleanInlineCitations();
  const Transcript t = transcript();
  if (count(t) > 0) {
    const QList<MessageContent> parts = at(t, count(t) - 1).content.value_or(QList<MessageContent>());
    if (!parts.isEmpty()) {
      int artifacts = 0;
      for (const MessageContent& p : parts)
        if (p.kind == Kind::artifact) ++artifacts;
      if (artifacts > 0)
        logLine(QStringLiteral("✅ [ChatViewModel] streamEnd: artifact present in last message (%1 items)").arg(artifacts));
      logLine(QStringLiteral("📋 [ChatViewModel] streamEnd: last message has %1 content items").arg(parts.size()));
    }
  }
  const bool shown = t.isLive();
  if (shown) vm_.setIsGenerating(false);
  isReconnectReplay_ = false;
  replay_.reset();
  cancelReconnectTimeout();
  cancelImageWatchdog();
  setToolStatus(std::nullopt);
  setSkeleton(false);
  closeGeneration(true);
  vm_.stopGenerationHintTimer();
  markGenerationCompleted();
  NotificationCenter::defaultCenter().post(notifications::didCompleteAIResponse);
  ReviewManager::shared().recordMessage();
  ReviewManager::shared().requestReviewIfAppropriate();
}

// ---- timers ----

void ChatStreamHandler::startBeat() {
  beatRunning_ = true;
  QPointer<ChatStreamHandler> self(this);
  beatTimer_ = clock_.schedule(flushInterval, this, [self] {
    if (!self) return;
    self->beatTimer_ = 0;
    self->flushStreamingBuffer();
    if (self->beatRunning_) self->startBeat();
  });
}

void ChatStreamHandler::stopBeat() {
  beatRunning_ = false;
  if (beatTimer_) clock_.cancel(beatTimer_);
  beatTimer_ = 0;
}

void ChatStreamHandler::cancelReconnectTimeout() {
  if (reconnectTimeout_) clock_.cancel(reconnectTimeout_);
  reconnectTimeout_ = 0;
}

void ChatStreamHandler::cancelImageWatchdog() {
  if (imageWatchdog_) clock_.cancel(imageWatchdog_);
  imageWatchdog_ = 0;
}

// ---- the streaming buffer ----

void ChatStreamHandler::bufferStreamingChunk(const QString& chunk, bool isThinking) {
  (isThinking ? thinkingBuffer_ : chunkBuffer_) += chunk;
  if (beatRunning_) return;
  // The first chunk after a pause shows at once; the rest wait for the beat.
  flushStreamingBuffer();
  startBeat();
}

void ChatStreamHandler::flushStreamingBuffer() {
  if (!thinkingBuffer_.isEmpty()) {
    const QString piece = std::exchange(thinkingBuffer_, QString());
    updateLastMessage(piece, true);
  }
  if (!chunkBuffer_.isEmpty()) {
    const QString piece = std::exchange(chunkBuffer_, QString());
    updateLastMessage(piece, false);
  }
  if (!open_ && !vm_.isGenerating()) stopBeat();
}

void ChatStreamHandler::updateLastMessage(const QString& rawPiece, bool isThinking) {
  const Transcript t = transcript();
  if (count(t) == 0) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] updateLastMessage: messages is empty!"));
    return;
  }
  const int row = count(t) - 1;
  const ChatMessage& last = at(t, row);
  if (last.role != ChatMessage::Role::ai) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] updateLastMessage: last message is not AI, it's ") + toJsonText(last.role));
    return;
  }
  QString piece = unescapePiece(rawPiece);
  if (!isThinking && isReconnectReplay_ && replay_) {
    const bool hasPlaceholder = hasKind(last.content.value_or(QList<MessageContent>()), Kind::generating);
    const auto fresh = replay_->newPart(piece, hasPlaceholder ? 1 : 10);
    if (!fresh) return;
    logLine(QStringLiteral("🔌 [ChatViewModel] New content after replay (") + QString::number(visibleLength(*fresh)) +
            QStringLiteral(" chars) — resuming normal append"));
    isReconnectReplay_ = false;
    replay_.reset();
    piece = *fresh;
    if (piece.isEmpty()) return;
  }

  bool signal = false;
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    QList<MessageContent>& parts = *m.content;
    if (isThinking) {
      applyThinkingPiece(parts, piece);
    } else {
      int newIndex = -1;
      signal = applyTextPiece(parts, piece, &newIndex);
      if (newIndex >= 0)
        logLine(QStringLiteral("📝 [ChatViewModel] Created NEW text block after search at index ") + QString::number(newIndex));
    }
    const bool hasGenerating = hasKind(parts, Kind::generating);
    if (!hasGenerating && hasGeneratingPlaceholder_ && !generatingPlaceholderType_.isEmpty()) {
      logLine(QStringLiteral("🔧 [ChatViewModel] updateLastMessage: RACE CONDITION DETECTED! Flag is true but .generating "
                             "missing. Re-adding .generating(") +
              generatingPlaceholderType_ + QStringLiteral(")"));
      parts.append(MessageContent::generating(generatingPlaceholderType_));
    }
    if (hasKind(parts, Kind::generating) || hasGeneratingPlaceholder_)
      logLine(QStringLiteral("✏️ [ChatViewModel] updateLastMessage AFTER: finalHasGenerating=") +
              (hasKind(parts, Kind::generating) ? QStringLiteral("true") : QStringLiteral("false")) +
              QStringLiteral(", content count=") + QString::number(parts.size()));
  });
  if (signal) raiseContentSignal(t);
}

void ChatStreamHandler::appendTextToMessage(const QString& text) {
  const Transcript t = transcript();
  const int row = lastAssistantIndex(t);
  if (row < 0) return;
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    m.content->append(MessageContent::text(text));
  });
}

// ---- tools ----

void ChatStreamHandler::updateToolStatus(const QString& tool, const QJsonObject& args) {
  setToolStatus(toolStatusText(tool, args));
}

void ChatStreamHandler::appendArtifactPlaceholder() {
  const Transcript t = transcript();
  if (count(t) == 0) return;
  const int row = count(t) - 1;
  if (hasArtifactPlaceholder(at(t, row).content.value_or(QList<MessageContent>()))) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] Artifact placeholder already exists, skipping"));
    return;
  }
  edit(t, row, [](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    m.content->append(artifactPlaceholder());
  });
}

void ChatStreamHandler::appendGeneratingPlaceholder(const QString& type) {
  logLine(QStringLiteral("🖼️ [ChatViewModel] appendGeneratingPlaceholder called with type: ") + type);
  hasGeneratingPlaceholder_ = true;
  generatingPlaceholderType_ = type;
  logLine(QStringLiteral("🖼️ [ChatViewModel] Set hasGeneratingPlaceholder=true, type=") + type);
  if (type == QLatin1String("image")) {
    logLine(QStringLiteral("🖼️🖼️🖼️ [ChatViewModel] Setting showImageSkeleton = TRUE!"));
    setSkeleton(true);
  }
  const Transcript t = transcript();
  const int row = lastAssistantIndex(t);
  if (row < 0) {
    logLine(QStringLiteral("🖼️ [ChatViewModel] No AI message found, creating placeholder AI message"));
    append(t, newAssistantMessage({MessageContent::generating(type)}));
    logLine(QStringLiteral("✅ [ChatViewModel] Created AI message with .generating(") + type + QStringLiteral(") placeholder"));
    return;
  }
  const QList<MessageContent> parts = at(t, row).content.value_or(QList<MessageContent>());
  logLine(u"🖼️ [ChatViewModel] appendGeneratingPlaceholder: lastAIIndex=%1, content count=%2", row, parts.size());
  if (hasKind(parts, Kind::generating)) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] appendGeneratingPlaceholder: already has generating placeholder"));
    return;
  }
  QList<MessageContent> after;
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    m.content->append(MessageContent::generating(type));
    after = *m.content;
  });
  logLine(QStringLiteral("✅ [ChatViewModel] appendGeneratingPlaceholder: added .generating(") + type +
          QStringLiteral(") at END, new content count=") + QString::number(after.size()) + QStringLiteral(", content: ") +
          partsDescription(after));
  raiseContentSignal(t);
  logLine(QStringLiteral("🔄 [ChatViewModel] contentUpdateTrigger incremented to ") + QString::number(vm_.contentUpdateTrigger()));
}

void ChatStreamHandler::removeGeneratingPlaceholder(const QString& type) {
  const Transcript t = transcript();
  if (count(t) == 0) return;
  edit(t, count(t) - 1, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    removeGeneratingParts(*m.content, type);
  });
}

void ChatStreamHandler::handleImageToolEnd(const QJsonObject& content) {
  logLine(QStringLiteral("🖼️ [ChatViewModel] handleImageToolEnd called with content: ") + dump(content));
  logLine(QStringLiteral("🖼️ [ChatViewModel] Content keys: ") + content.keys().join(QStringLiteral(", ")));
  if (const QJsonValue loading = content.value(QStringLiteral("loading")); loading.isBool() && loading.toBool()) {
    logLine(QStringLiteral("🖼️🖼️🖼️ [ChatViewModel] Detected loading: true - showing skeleton!"));
    appendGeneratingPlaceholder(QStringLiteral("image"));
    setToolStatus(QStringLiteral("Generating image..."));
    return;
  }
  logLine(QStringLiteral("🖼️ [ChatViewModel] Resetting hasGeneratingPlaceholder flag"));
  hasGeneratingPlaceholder_ = false;
  generatingPlaceholderType_.clear();
  logLine(QStringLiteral("🖼️🖼️🖼️ [ChatViewModel] Setting showImageSkeleton = FALSE!"));
  setSkeleton(false);
  const Transcript t = transcript();
  if (count(t) == 0) {
    logLine(QStringLiteral("❌ [ChatViewModel] messages is empty!"));
    return;
  }
  const int row = lastAssistantIndex(t);
  if (row < 0) {
    logLine(QStringLiteral("❌ [ChatViewModel] handleImageToolEnd: No AI message found!"));
    return;
  }
  logLine(u"🖼️ [ChatViewModel] Last AI message at index %1 has %2 content items", row,
          at(t, row).content.value_or(QList<MessageContent>()).size());
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    applyImageToolEnd(*m.content, content);
  });
  logLine(QStringLiteral("🖼️ [ChatViewModel] Updated AI message at index %1 with image content").arg(row));
}

void ChatStreamHandler::finishToolPart(const QString& caller, const QString& type, const MessageContent& part,
                                       const QString& doneLine) {
  hasGeneratingPlaceholder_ = false;
  generatingPlaceholderType_.clear();
  const Transcript t = transcript();
  if (count(t) == 0) return;
  const int row = lastAssistantIndex(t);
  if (row < 0) {
    logLine(u"❌ [ChatViewModel] %1: No AI message found!", caller);
    return;
  }
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    removeGeneratingParts(*m.content, type);
    m.content->append(part);
  });
  logLine(doneLine);
  raiseContentSignal(t);
}

void ChatStreamHandler::handleVideoToolEnd(const QString& videoUrl) {
  finishToolPart(QStringLiteral("handleVideoToolEnd"), QStringLiteral("video"), MessageContent::video(videoUrl),
                 QStringLiteral("🎬 [ChatViewModel] Appended video to message: ") + logSnippet(videoUrl));
}

void ChatStreamHandler::handleFileToolEnd(const QString& fileUrl, const QString& filename, const QString& mimeType) {
  finishToolPart(QStringLiteral("handleFileToolEnd"), QStringLiteral("file"),
                 MessageContent::file(fileUrl, filename, mimeType),
                 QStringLiteral("📄 [ChatViewModel] Appended file to message: ") + filename + QStringLiteral(" (") +
                     mimeType + QStringLiteral(")"));
}

// ---- artifacts ----

void ChatStreamHandler::handleArtifactChunk(const QJsonObject& args) {
  artifactBuffer_.addFragment(args);
  const Transcript t = transcript();
  if (count(t) == 0) return;
  const int row = count(t) - 1;
  if (!lastArtifact(at(t, row).content.value_or(QList<MessageContent>()))) return;
  if (!artifactBuffer_.apply(*lastArtifact(*at(t, row).content))) return;
  edit(t, row, [&](ChatMessage& m) { updateLastArtifact(*m.content, artifactBuffer_); });
}

void ChatStreamHandler::finalizeArtifact() {
  const Transcript t = transcript();
  if (count(t) > 0) {
    const int row = count(t) - 1;
    if (const auto current = lastArtifact(at(t, row).content.value_or(QList<MessageContent>()))) {
      if (artifactBuffer_.apply(*current, true))
        edit(t, row, [&](ChatMessage& m) { updateLastArtifact(*m.content, artifactBuffer_, true); });
      const Artifact finished = *lastArtifact(*at(t, row).content);
      vm_.setLastStreamedArtifact(ChatViewModel::StreamedArtifact{at(t, row).id, finished});
      logLine(QStringLiteral("💾 [ChatViewModel] Saved artifact for recovery: id=") + finished.id + QStringLiteral(", title=") +
              logSnippet(finished.title));
    }
  }
  artifactBuffer_.clear();
}

// ---- web search ----

void ChatStreamHandler::appendSearchPlaceholder(const QString& query) {
  logLine(QStringLiteral("🔍 [ChatViewModel] appendSearchPlaceholder called with query: ") + logSnippet(query));
  const Transcript t = transcript();
  const int row = lastAssistantIndex(t);
  if (row < 0) {
    logLine(QStringLiteral("🔍 [ChatViewModel] No AI message found, creating search placeholder AI message"));
    append(t, newAssistantMessage({MessageContent::searchInProgress(query)}));
    return;
  }
  if (hasKind(at(t, row).content.value_or(QList<MessageContent>()), Kind::searchInProgress)) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] appendSearchPlaceholder: already has search placeholder"));
    return;
  }
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    addSearchInProgress(*m.content, query);
  });
  raiseContentSignal(t);
}

void ChatStreamHandler::updateSearchPlaceholder(const QString& query) {
  const Transcript t = transcript();
  const int row = lastAssistantIndex(t);
  if (row < 0) {
    appendSearchPlaceholder(query);
    return;
  }
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    setSearchInProgressQuery(*m.content, query);
  });
  raiseContentSignal(t);
}

void ChatStreamHandler::handleWebSearchEnd(const QJsonObject& content) {
  logLine(QStringLiteral("🔍 [ChatViewModel] handleWebSearchEnd: ") + dump(content));
  const WebSearchContent search = searchContentFrom(content, vm_.webSearchState().query);
  logLine(u"🔍 [ChatViewModel] Parsed search content: query=%1, results=%2, images=%3, answer=%4",
          logSnippet(search.query.value_or(QString())), search.results ? search.results->size() : 0,
          search.images ? search.images->size() : 0, search.answer ? search.answer->size() : 0);
  const Transcript t = transcript();
  const int row = lastAssistantIndex(t);
  if (row < 0) return;
  QList<MessageContent> after;
  edit(t, row, [&](ChatMessage& m) {
    if (!m.content) m.content.emplace();
    finishSearch(*m.content, search);
    after = *m.content;
  });
  raiseContentSignal(t);
  searchJustCompleted_ = true;
  int texts = 0;
  for (const MessageContent& p : after)
    if (p.kind == Kind::text) ++texts;
  logLine(u"🔍🔍🔍 [ChatViewModel] SEARCH COMPLETED! Set searchJustCompleted=TRUE. Current text blocks: %1, total "
          u"content items: %2",
          texts, after.size());
}

// ---- citations ----

void ChatStreamHandler::cleanInlineCitations() {
  logLine(QStringLiteral("🔗🔗🔗 [cleanInlineCitations] CALLED"));
  const Transcript t = transcript();
  if (count(t) == 0) {
    logLine(QStringLiteral("🔗 no messages"));
    return;
  }
  const int row = count(t) - 1;
  const ChatMessage& last = at(t, row);
  if (!isAssistant(last)) {
    logLine(QStringLiteral("🔗 not AI msg, role=") + toJsonText(last.role));
    return;
  }
  if (!last.content || last.content->isEmpty()) {
    logLine(QStringLiteral("🔗 no content"));
    return;
  }
  QList<MessageContent> parts = *last.content;
  if (!streaming::cleanInlineCitations(parts, citationSettings_)) return;
  edit(t, row, [&](ChatMessage& m) { m.content = parts; });
  raiseContentSignal(t);
}

}  // namespace zorva
