/*
 * Turns the socket's events about an answer into edits of its transcript, whether that is on
 * screen or parked because the user opened another chat. handleSocketEvent drops what belongs to
 * an answer already let go, makes sure a session is open, and hands the event to its method. Text
 * and thinking pieces collect in two buffers that a repeating beat writes out; tools put a
 * placeholder into the message and replace it when they end. session_ says which transcript to
 * edit and whether the screen shows it, so screen state must be settled before the session closes.
 * Every ending, by streamEnd, error or timer, follows that order.
 */
#include "chatviewmodel/ChatStreamHandler.h"

#include "chatviewmodel/GenerationRecord.h"
#include "chatviewmodel/ChatListModel.h"
#include "chatviewmodel/ChatMessageListModel.h"
#include "chatviewmodel/GenerationTracking.h"
#include "chatviewmodel/ToolPlaceholders.h"
#include "chatviewmodel/WebSearchStreaming.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

#include <QJsonDocument>
#include <QPointer>

namespace zorva {

using Kind = MessageContent::Kind;
using namespace streaming;

std::unique_ptr<ChatStreamHandling> makeChatStreamHandler(StreamTarget target) {
  return std::make_unique<ChatStreamHandler>(target);
}

namespace {

// Tool contents and arguments come from the service: a few hundred characters
// of them say enough in a log line.
QString dump(const QJsonObject& o) {
  return logSnippet(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Strings from the service are shortened by logSnippet, and chunks are named without their text.
// Missing values read "nil", a creation without a chat reads -1.
QString describe(const SocketEvent& e) {
  switch (e.kind) {
    case SocketEvent::Kind::disconnected:
      return formatLogText(u"disconnected(%1)", {logSnippet(e.disconnectError.value_or(QStringLiteral("nil")))});
    case SocketEvent::Kind::textChunk: return QStringLiteral("textChunk");
    case SocketEvent::Kind::thinkingChunk: return QStringLiteral("thinkingChunk");
    case SocketEvent::Kind::toolStart: return formatLogText(u"toolStart(tool: \"%1\")", {logSnippet(e.tool)});
    case SocketEvent::Kind::toolEnd:
      return formatLogText(u"toolEnd(tool: \"%1\", content: %2)",
                           {logSnippet(e.tool), e.toolContent ? dump(*e.toolContent) : QStringLiteral("nil")});
    case SocketEvent::Kind::creation:
      return formatLogText(u"creation(chat: %1)", {QString::number(e.chat ? e.chat->id : -1)});
    case SocketEvent::Kind::artifactChunk:
      return formatLogText(u"artifactChunk(tool: \"%1\", args: %2)", {logSnippet(e.tool), dump(e.args)});
    case SocketEvent::Kind::message: return QStringLiteral("message");
    case SocketEvent::Kind::error:
      return formatLogText(u"error(chatId: %1, message: \"%2\")",
                           {e.chatId ? QString::number(*e.chatId) : QStringLiteral("nil"), logSnippet(e.text)});
    case SocketEvent::Kind::connected: return QStringLiteral("connected");
    case SocketEvent::Kind::streamEnd: return QStringLiteral("streamEnd");
  }
  return QString();
}

QString partsDescription(const QList<MessageContent>& parts) {
  QStringList out;
  for (const MessageContent& p : parts) out.append(dump(p.toJson()));
  return formatLogText(u"[%1]", {out.join(QStringLiteral(", "))});
}

// Both role values count as the assistant here, while updateLastMessage accepts only `ai`.
bool isAssistant(const ChatMessage& m) {
  return m.role == ChatMessage::Role::ai || m.role == ChatMessage::Role::assistant;
}

}  // namespace

// clock_ is made from vm_ and session_ from clock_. C++ initialises members in the order the class
// declares them, so vm_, clock_ and session_ must stay declared in that order.
ChatStreamHandler::ChatStreamHandler(StreamTarget target)
    : target_(target), vm_(target.screen), clock_(vm_.clock()), session_(target, clock_),
      citationSettings_(CitationSettings::fromAppInfo()) {
  // A chat switch replaces the screen's list; a generation shown there moves
  // to its parked copy first.
  QObject::connect(vm_.messagesModel(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { session_.park(); });
  // Another organization's screen has nothing to do with an answer still
  // streaming for the old one: it is let go, not parked or cached there.
  organizationObserver_ = NotificationCenter::defaultCenter().observe(
      notifications::organizationDidChange, this, [this](const Notification&) {
        // The waiting errors are keyed by chat ids of the organization being left, so they go too.
        pendingErrors_.clear();
        abandonGeneration();
      });
}

ChatStreamHandler::~ChatStreamHandler() { QObject::disconnect(organizationObserver_); }

// ---- the screen ----

void ChatStreamHandler::showPendingError() {
  if (!vm_.activeChat()) return;
  const auto it = pendingErrors_.constFind(vm_.activeChat()->id);
  if (it == pendingErrors_.constEnd()) return;
  // Copied before the erase, which invalidates the iterator. Erasing first also means that a
  // waiting error is shown once.
  const QString text = it.value();
  pendingErrors_.erase(it);
  vm_.setGenerationError(text);
  QPointer<ChatStreamHandler> self(this);
  // When the delay is over the error is cleared only if it is still this text; another error shown
  // meanwhile stays. The QPointer covers a handler destroyed before then.
  clock_.schedule(errorDisplayDelay, this, [self, text] {
    if (self && self->vm_.generationError() == text) self->vm_.setGenerationError(std::nullopt);
  });
}

// The open chat is asked first, then the list. An empty string means the name is unknown, which
// onToolStart passes on as no name.
QString ChatStreamHandler::chatName(qint64 chatId) const {
  if (vm_.activeChat() && vm_.activeChat()->id == chatId) return vm_.activeChat()->name;
  for (const Chat& c : vm_.chats())
    if (c.id == chatId) return c.name;
  return QString();
}

void ChatStreamHandler::raiseContentSignal(const Transcript& t) {
  // Only edits of the live transcript bump the view model's counter; a parked answer grows without
  // disturbing the screen.
  if (t.isLive()) vm_.bumpContentUpdate();
}

void ChatStreamHandler::setToolStatus(const std::optional<QString>& text) {
  if (session_.onScreen()) vm_.setCurrentToolStatus(text);
}

void ChatStreamHandler::setSkeleton(bool on) {
  // Remembered even when the answer is not on screen, because the image watchdog decides by
  // skeleton_ whether an image is still awaited.
  skeleton_ = on;
  if (session_.onScreen()) vm_.setShowImageSkeleton(on);
}

// ---- the generation ----

void ChatStreamHandler::generationStarted() {
  // A new send ends the discarding of an earlier stream, otherwise handleSocketEvent could swallow
  // events of the new answer.
  discarding_ = false;
  if (session_.isOpen()) {
    // A new send while an earlier answer still streams in another chat: the
    // socket cannot tell the two apart, so the earlier one is let go (cached
    // as it stands) rather than left "generating" for ever.
    flushStreamingBuffer();
    // The buffers belong to the handler, not to the session: without the flush before this,
    // leftover text of the old answer would be written into the new one.
    session_.close(false);
  }
  session_.open(session_.screenKey());
}

// Ends the replay comparison and its timeout, then tells the session to stop. Unlike
// abandonGeneration it does not itself clear the text buffers or set discarding_.
void ChatStreamHandler::generationStopped() {
  isReconnectReplay_ = false;
  replay_.reset();
  session_.cancel(Timer::reconnectTimeout);
  session_.stop();
}

void ChatStreamHandler::chatDeleted(qint64 chatId) {
  pendingErrors_.remove(chatId);
  // An empty chatId() is unequal to any id, so this also returns when the session has no chat. The
  // waiting error is removed in either case.
  if (session_.chatId() != chatId) return;
  logLine(u"🗑️ [ChatViewModel] Letting go of the answer of deleted chat %1", chatId);
  letGenerationGo();
  markGenerationCompleted();
}

void ChatStreamHandler::generationRecovered() {
  if (!session_.isOpen()) return;
  // onError stores nothing under a negative id, so a negative owner has no entry to remove. The
  // generation record is left as it is here, whereas chatDeleted marks it completed.
  if (session_.owner() >= 0) pendingErrors_.remove(session_.owner());
  letGenerationGo();
}

void ChatStreamHandler::followRunningGeneration() {
  // The screen can be generating with no session open here. Opening one lets the event methods
  // find a transcript to write to; if one is already open it is kept.
  if (!session_.isOpen() && vm_.isGenerating()) session_.open(session_.screenKey());
}

void ChatStreamHandler::abandonGeneration() {
  // Asked before release(), which ends the session. The service may go on sending this answer, and
  // discarding_ makes handleSocketEvent swallow the rest of it. With no session open there is no
  // such rest to expect.
  if (session_.isOpen()) discarding_ = true;
  session_.release();
  // Dropped, not flushed: after release() the text would have no transcript of its own to go to.
  chunkBuffer_.clear();
  thinkingBuffer_.clear();
  stopBeat();
  isReconnectReplay_ = false;
  replay_.reset();
  session_.cancel(Timer::reconnectTimeout);
  session_.cancel(Timer::imageWatchdog);
  skeleton_ = false;
  artifactBuffer_.clear();
}

void ChatStreamHandler::letGenerationGo() {
  // Must be read before abandonGeneration: once the session is released it no longer tells whether
  // the screen was showing this answer. For an answer not shown, the screen's state is left alone.
  const bool shown = session_.isOpen() && session_.onScreen();
  abandonGeneration();
  if (shown) {
    vm_.setIsGenerating(false);
    vm_.setCurrentToolStatus(std::nullopt);
    vm_.setShowImageSkeleton(false);
    vm_.stopGenerationHintTimer();
  }
}

// Settles the screen but does not close the session. The callers close it afterwards, since
// setToolStatus and setSkeleton ask session_.onScreen() and would act on the wrong state if it
// were closed first.
void ChatStreamHandler::endOnScreen() {
  if (session_.onScreen()) vm_.setIsGenerating(false);
  isReconnectReplay_ = false;
  replay_.reset();
  setToolStatus(std::nullopt);
  setSkeleton(false);
  vm_.stopGenerationHintTimer();
}

// The stored record of the generation in flight follows the chat it belongs to.
void ChatStreamHandler::rekeyPendingGeneration(const Chat& chat) {
  // A record made before the chat existed carries chat id -1. It is written again under the new id
  // and name, with its message count and type kept; a record that already has a real id is not
  // touched.
  const std::optional<PendingGeneration> pending = target_.record.pending();
  if (pending && pending->chatId == -1)
    target_.record.markStarted(chat.id, pending->lastMessageCount, pending->type, chat.name);
}

void ChatStreamHandler::markGenerationCompleted() {
  target_.record.markCompleted();
  target_.record.clearNoticeTracking();
}

// ---- timers ----

void ChatStreamHandler::startBeat() {
  beatRunning_ = true;
  // Each beat arms the next one. The flush may call stopBeat when nothing is being generated any
  // more, so beatRunning_ is looked at after the flush, not before.
  session_.start(Timer::flushBeat, flushInterval, this, [this] {
    flushStreamingBuffer();
    if (beatRunning_) startBeat();
  });
}

void ChatStreamHandler::stopBeat() {
  beatRunning_ = false;
  session_.cancel(Timer::flushBeat);
}

void ChatStreamHandler::startImageWatchdog() {
  session_.start(Timer::imageWatchdog, imageWatchdogDelay, this, [this] {
    // By the time this fires the generation may be over, or the image may have come and switched
    // skeleton_ off; in both cases nothing is left to force.
    if (!session_.isOpen() && !vm_.isGenerating()) return;
    if (!skeleton_) return;
    logLine(QStringLiteral("⏱️ [ChatViewModel] Image watchdog fired — no tool_end in 180s, force-finishing"));
    // The timeout takes the path of a normal tool end with text. The object has no "loading" key,
    // so handleImageToolEnd does not return early but clears the placeholder flags and the
    // skeleton. It comes before endOnScreen and close, while the transcript can still be edited.
    handleImageToolEnd(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                   {QStringLiteral("text"), imageTimeoutText}});
    endOnScreen();
    session_.close(false);
  });
}

void ChatStreamHandler::scheduleSafetyFinish() {
  QPointer<ChatStreamHandler> self(this);
  // Scheduled on the clock rather than as one of the session's timers, so no session_.cancel here
  // names it. It looks for itself whether something is still running and does nothing if the
  // answer has ended.
  clock_.schedule(safetyFinishDelay, this, [self] {
    if (!self) return;
    if (!self->session_.isOpen() && !self->vm_.isGenerating()) return;
    logLine(QStringLiteral("⚠️ [ChatViewModel] Safety finish: no streamEnd received after tool_end error, finishing now"));
    self->session_.cancel(Timer::reconnectTimeout);
    self->endOnScreen();
    self->session_.close(false);
  });
}

void ChatStreamHandler::startReconnectTimeout() {
  // Armed by onConnected. The next event of the stream cancels it in handleSocketEvent, so it
  // fires only if the connection came back but the answer did not go on.
  session_.start(Timer::reconnectTimeout, reconnectTimeoutDelay, this, [this] {
    if (!session_.isOpen() && !vm_.isGenerating()) return;
    logLine(QStringLiteral("🔌 [ChatViewModel] Reconnect timeout (120s) — generation likely ended, resetting state"));
    endOnScreen();
    markGenerationCompleted();
    session_.close(false);
  });
}

// ---- events ----

void ChatStreamHandler::handleSocketEvent(const SocketEvent& event) {
  using K = SocketEvent::Kind;
  if (event.kind != K::textChunk && event.kind != K::thinkingChunk)
    logLine(u"📩 [ChatViewModel] handleSocketEvent: %1", describe(event));
  // These events prove that the stream goes on, so the reconnect timeout is no longer needed.
  // `connected`, `disconnected` and `message` prove nothing of the kind, and onError cancels the
  // timeout itself.
  switch (event.kind) {
    case K::textChunk:
    case K::thinkingChunk:
    case K::toolStart:
    case K::toolEnd:
    case K::creation:
    case K::artifactChunk:
    case K::streamEnd: session_.cancel(Timer::reconnectTimeout); break;
    default: break;
  }
  // What still arrives of an answer that was let go is swallowed up to its streamEnd or error, and
  // that error is not shown either. Without this the pieces would be treated as news of a running
  // answer. It applies only while nothing else runs; `connected`, `disconnected` and `message`
  // pass through.
  if (discarding_ && !session_.isOpen() && !vm_.isGenerating()) {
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
  // Comes after the discarding check and before the dispatch, because the methods below write to
  // the session's transcript.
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
    // A lost connection does not end the generation: the session stays open, and onConnected picks
    // it up when the socket is back.
    case K::disconnected:
    case K::message: break;
  }
}

void ChatStreamHandler::onToolStart(const QString& tool) {
  // Text received before the tool started must stand before its placeholder, so the buffers are
  // written out first.
  flushStreamingBuffer();
  const QString lower = tool.toLower();
  logLine(u"🎯🎯🎯 [ChatViewModel] GOT .toolStart! tool=%1", logSnippet(tool));
  logLine(u"🛠️ [ChatViewModel] Tool Start: %1 (lower: %2)", logSnippet(tool), logSnippet(lower));

  if (const auto type = generationTypeForTool(tool)) {
    const qint64 owner = session_.owner();
    // A negative owner means the chat has no id yet, and nothing could be tracked under it.
    if (owner >= 0) {
      const QString name = chatName(owner);
      generationtracking::trackGeneration(owner, *type, name.isEmpty() ? std::nullopt : std::optional<QString>(name),
                                          clock_.now());
    }
  }

  switch (toolFamily(tool)) {
    case ToolFamily::artifact:
      // Arguments collected for an earlier artifact must not mix with those of this one.
      artifactBuffer_.clear();
      appendArtifactPlaceholder();
      return;
    case ToolFamily::webSearch:
      logLine(u"🔍 [ChatViewModel] Detected web search tool (%1), showing search placeholder...", logSnippet(tool));
      // The query is not known when the tool starts. It arrives with the arguments, and
      // onArtifactChunk then fills it in both here and in the placeholder.
      if (session_.onScreen()) vm_.setWebSearchState(WebSearchState{true, QString(), std::nullopt});
      appendSearchPlaceholder(QString());
      return;
    case ToolFamily::video:
      logLine(u"🎬 [ChatViewModel] Detected video tool (%1), appending placeholder...", logSnippet(tool));
      appendGeneratingPlaceholder(QStringLiteral("video"));
      setToolStatus(QStringLiteral("Создание видео..."));
      return;
    case ToolFamily::image:
      logLine(u"🛠️ [ChatViewModel] Detected image tool (%1), appending placeholder...", logSnippet(tool));
      appendGeneratingPlaceholder(QStringLiteral("image"));
      setToolStatus(QStringLiteral("Generating image..."));
      // Started for images only. A tool end that does not say "loading", or the end of the stream,
      // cancels it.
      startImageWatchdog();
      return;
    case ToolFamily::document:
      logLine(u"📄 [ChatViewModel] Detected document tool (%1), appending file placeholder...", logSnippet(tool));
      appendGeneratingPlaceholder(QStringLiteral("file"));
      setToolStatus(QStringLiteral("Создаю файл..."));
      return;
    case ToolFamily::other: setToolStatus(QStringLiteral("Starting ") + tool + QStringLiteral("...")); return;
  }
}

void ChatStreamHandler::onArtifactChunk(const QString& tool, const QJsonObject& args) {
  // Artifact and web search arguments change the message and return; for the other tools the
  // arguments only change the status line, apart from the image case at the end.
  switch (argumentsToolFamily(tool)) {
    case ToolFamily::artifact: handleArtifactChunk(args); return;
    case ToolFamily::webSearch: {
      logLine(u"🔍 [ChatViewModel] Web search args: %1", dump(args));
      const QJsonValue query = args.value(QStringLiteral("query"));
      // Arguments without a string "query" leave the placeholder and the state as they were.
      if (!query.isString()) return;
      logLine(u"🔍 [ChatViewModel] Search query: %1", logSnippet(query.toString()));
      if (session_.onScreen()) {
        // Read, changed and set again, so the part of the state not named here is kept.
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
  setToolStatus(toolStatusText(tool, args));
  if (argumentsToolFamily(tool) != ToolFamily::image) return;
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) return;
  // Usually onToolStart has added the placeholder. If the arguments come while the last message
  // has none, it is added here, and the check keeps later argument chunks from adding more.
  if (!hasKind(session_.partsAt(t, session_.count(t) - 1), Kind::generating)) {
    logLine(QStringLiteral("🛠️ [ChatViewModel] First tool_call_args for image tool, appending placeholder..."));
    appendGeneratingPlaceholder(QStringLiteral("image"));
  }
}

void ChatStreamHandler::onToolEnd(const QString& tool, const std::optional<QJsonObject>& content) {
  // `text` is the shortened form for the log; the cases below read `content` itself.
  const QString text = content ? dump(*content) : QStringLiteral("{}");
  logLine(u"🛠️ [ChatViewModel] Tool End: %1, lowerTool: %2, content: %3", logSnippet(tool), logSnippet(tool.toLower()), text);
  switch (toolFamily(tool)) {
    case ToolFamily::artifact:
      if (content) {
        logLine(u"🎨 [ChatViewModel] Artifact tool_end content: %1", text);
        // The final content goes into the buffer before finalizeArtifact writes it out. Without
        // content the artifact is finished from the fragments collected so far.
        artifactBuffer_.takeFinal(*content);
      }
      finalizeArtifact();
      break;
    case ToolFamily::webSearch:
      logLine(u"🔍 [ChatViewModel] Web search completed! Content: %1", text);
      if (content) handleWebSearchEnd(*content);
      // Must follow handleWebSearchEnd, which still reads the query from this state.
      if (session_.onScreen()) vm_.setWebSearchState(WebSearchState::empty());
      break;
    case ToolFamily::video: {
      logLine(u"🎬 [ChatViewModel] Video tool_end! Content: %1", text);
      if (!content) break;
      const VideoToolResult video = videoToolResult(*content);
      // A link wins over a text: the video replaces the placeholder, while a text alone is
      // appended to the answer as a part of its own.
      if (video.link) {
        logLine(u"🎬 [ChatViewModel] Got videoUrl: %1", logSnippet(*video.link));
        finishToolPart(QStringLiteral("handleVideoToolEnd"), QStringLiteral("video"), MessageContent::video(*video.link),
                       formatLogText(u"🎬 [ChatViewModel] Appended video to message: %1", {logSnippet(*video.link)}));
      } else if (video.text) {
        logLine(u"❌ [ChatViewModel] Video tool_end without videoUrl, text: %1", logSnippet(*video.text));
        appendTextToMessage(*video.text);
      }
      break;
    }
    case ToolFamily::image: {
      logLine(QStringLiteral("🖼️ [ChatViewModel] Matched image tool! Calling handleImageToolEnd..."));
      // "loading" says the image is still being made: the watchdog keeps
      // guarding it and no safety finish cuts the generation short.
      if (!isImageStillLoading(content)) session_.cancel(Timer::imageWatchdog);
      if (!content) {
        logLine(QStringLiteral("❌ [ChatViewModel] content is nil!"));
        break;
      }
      handleImageToolEnd(*content);
      // A tool end without an image may be the last thing heard of the answer, so a finish is
      // scheduled in case no streamEnd follows.
      if (imageEndNeedsSafetyFinish(*content)) {
        logLine(QStringLiteral("⚠️ [ChatViewModel] Image tool_end without imageUrl — scheduling safety finish in 5s"));
        scheduleSafetyFinish();
      }
      break;
    }
    case ToolFamily::document: {
      logLine(u"📄 [ChatViewModel] Document tool_end! Content: %1", text);
      if (const std::optional<FileToolResult> file = fileToolResult(content)) {
        finishToolPart(QStringLiteral("handleFileToolEnd"), QStringLiteral("file"),
                       MessageContent::file(file->link, file->filename, file->mimeType),
                       formatLogText(u"📄 [ChatViewModel] Appended file to message: %1 (%2)", {file->filename, file->mimeType}));
      } else {
        logLine(QStringLiteral("⚠️ [ChatViewModel] Document tool_end without fileUrl"));
        // The flags go together with the placeholder. If they stayed set, updateLastMessage would
        // find the part missing at the next text piece and add it again.
        hasGeneratingPlaceholder_ = false;
        generatingPlaceholderType_.clear();
        const Transcript t = session_.transcript();
        if (session_.count(t) > 0)
          session_.edit(t, session_.count(t) - 1,
                        [](QList<MessageContent>& parts) { removeGeneratingParts(parts, QStringLiteral("file")); });
      }
      break;
    }
    case ToolFamily::other:
      logLine(u"⚠️ [ChatViewModel] Tool '%1' did not match image patterns", logSnippet(tool));
      break;
  }
  setToolStatus(std::nullopt);
}

void ChatStreamHandler::onCreation(const Chat& chat) {
  vm_.chatsModel()->insertAt(0, chat);
  // Gives the session the id of the new chat and tells whether its answer is parked. An open chat
  // or a parked answer means the user has moved on.
  const bool generationParked = session_.adoptCreatedChat(chat.id);
  // Only a screen still on the new-chat state that shows this answer takes
  // the chat; a user who moved on stays where they are.
  if (!vm_.activeChat() && !generationParked) {
    vm_.setActiveChat(chat);
  } else {
    logLine(u"💾 [ChatViewModel] Chat created while user is in another chat, saved to background: %1", chat.id);
  }
  rekeyPendingGeneration(chat);
  // The notification goes out only for a chat inside a project; other chats are already in the
  // list through insertAt above.
  if (chat.projectId) {
    NotificationCenter::defaultCenter().post(notifications::projectChatCreated, {},
                                             {{QStringLiteral("chat"), QVariant::fromValue(chat.toJson().toVariantMap())}});
    logLine(u"📢 [ChatViewModel] Posted projectChatCreated notification for chat %1 in project %2", chat.id, *chat.projectId);
  }
}

void ChatStreamHandler::onError(const SocketEvent& event) {
  logLine(u"❌ [ChatViewModel] Server error: %1, chatId: %2", logSnippet(event.text), event.chatId.value_or(-1));
  // What was received before the error still goes into the answer.
  flushStreamingBuffer();
  stopBeat();
  // Read before the session closes, like chatOfAnswer below: both decide afterwards whether the
  // error is shown now or kept.
  const bool shown = session_.onScreen();
  session_.cancel(Timer::reconnectTimeout);
  endOnScreen();
  markGenerationCompleted();
  const std::optional<qint64> chatOfAnswer = session_.chatId();
  session_.close(false);
  if (!shown) {
    // The user is in another chat: the error waits for the chat it ended.
    if (chatOfAnswer && *chatOfAnswer >= 0) pendingErrors_.insert(*chatOfAnswer, event.text);
    return;
  }
  vm_.setGenerationError(event.text);
  QPointer<ChatStreamHandler> self(this);
  clock_.schedule(errorDisplayDelay, this, [self] {
    if (self) self->vm_.setGenerationError(std::nullopt);
  });
}

void ChatStreamHandler::onConnected() {
  // A connection made while nothing is generated has no answer to resume.
  if (!session_.isOpen() && !vm_.isGenerating()) return;
  logLine(QStringLiteral("🔌 [ChatViewModel] Reconnected during generation — enabling replay dedup"));
  // What was received before the drop is the yardstick of the replay.
  flushStreamingBuffer();
  const Transcript t = session_.transcript();
  QString shown;
  // All the text of the last message joined into one string; with an empty transcript it stays
  // empty. updateLastMessage compares the incoming text with it until something new comes.
  if (session_.count(t) > 0) shown = joinedText(session_.partsAt(t, session_.count(t) - 1));
  replay_.emplace(shown);
  isReconnectReplay_ = true;
  startReconnectTimeout();
}

// The order matters: the last pieces are written before the citations are cleaned, so the cleaning
// sees the whole text, and the screen is settled before the session closes. Observers are told at
// the very end, when the record is already marked completed.
void ChatStreamHandler::onStreamEnd() {
  flushStreamingBuffer();
  stopBeat();
  cleanInlineCitations();
  const Transcript t = session_.transcript();
  if (session_.count(t) > 0) {
    const QList<MessageContent> parts = session_.partsAt(t, session_.count(t) - 1);
    if (!parts.isEmpty()) {
      if (const int artifacts = countKind(parts, Kind::artifact); artifacts > 0)
        logLine(u"✅ [ChatViewModel] streamEnd: artifact present in last message (%1 items)", artifacts);
      logLine(u"📋 [ChatViewModel] streamEnd: last message has %1 content items", parts.size());
    }
  }
  session_.cancel(Timer::reconnectTimeout);
  session_.cancel(Timer::imageWatchdog);
  endOnScreen();
  // The one place here that closes with true: the answer came to its regular end. The timers, an
  // error and a new send close with false.
  session_.close(true);
  markGenerationCompleted();
  NotificationCenter::defaultCenter().post(notifications::didCompleteAIResponse);
  vm_.announceAnswerFinished();
}

// ---- the streaming buffer ----

void ChatStreamHandler::bufferStreamingChunk(const QString& chunk, bool isThinking) {
  (isThinking ? thinkingBuffer_ : chunkBuffer_) += chunk;
  // While the beat runs, pieces only collect, so many small chunks within one flushInterval become
  // a single edit of the message per buffer.
  if (beatRunning_) return;
  // The first chunk after a pause shows at once; the rest wait for the beat.
  flushStreamingBuffer();
  startBeat();
}

void ChatStreamHandler::flushStreamingBuffer() {
  // Thinking is written before text, so of what arrived within one beat the thinking goes in
  // first. Each buffer is emptied before its piece is applied, so no piece can be written twice.
  if (!thinkingBuffer_.isEmpty()) {
    const QString piece = std::exchange(thinkingBuffer_, QString());
    updateLastMessage(piece, true);
  }
  if (!chunkBuffer_.isEmpty()) {
    const QString piece = std::exchange(chunkBuffer_, QString());
    updateLastMessage(piece, false);
  }
  // With nothing being generated the beat has no more to write; clearing beatRunning_ here is what
  // keeps startBeat from arming the next one.
  if (!session_.isOpen() && !vm_.isGenerating()) stopBeat();
}

void ChatStreamHandler::updateLastMessage(const QString& rawPiece, bool isThinking) {
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] updateLastMessage: messages is empty!"));
    return;
  }
  const int row = session_.count(t) - 1;
  const ChatMessage& last = session_.at(t, row);
  // A piece is never added to a message of another role. It is then dropped, as the flush has
  // already emptied the buffer.
  if (last.role != ChatMessage::Role::ai) {
    logLine(u"⚠️ [ChatViewModel] updateLastMessage: last message is not AI, it's %1", toJsonText(last.role));
    return;
  }
  // Done before the replay comparison, because the text shown so far has been through the same
  // step.
  QString piece = unescapePiece(rawPiece);
  // After a reconnect the service may send the answer's text again. While newPart finds nothing
  // new, the piece is skipped; the first new part ends the comparison and is appended, and later
  // pieces go in unchecked. Thinking pieces are not compared.
  if (!isThinking && isReconnectReplay_ && replay_) {
    const bool hasPlaceholder = hasKind(last.content.value_or(QList<MessageContent>()), Kind::generating);
    const auto fresh = replay_->newPart(piece, hasPlaceholder ? 1 : 10);
    if (!fresh) return;
    logLine(u"🔌 [ChatViewModel] New content after replay (%1 chars) — resuming normal append", visibleLength(*fresh));
    isReconnectReplay_ = false;
    replay_.reset();
    piece = *fresh;
    // The replay has ended exactly with this piece: nothing to add now, but the next piece is
    // taken as new.
    if (piece.isEmpty()) return;
  }

  bool signal = false;
  session_.edit(t, row, [&](QList<MessageContent>& parts) {
    if (isThinking) {
      applyThinkingPiece(parts, piece);
    } else {
      int newIndex = -1;
      signal = applyTextPiece(parts, piece, &newIndex);
      if (newIndex >= 0) logLine(u"📝 [ChatViewModel] Created NEW text block after search at index %1", newIndex);
    }
    const bool hasGenerating = hasKind(parts, Kind::generating);
    // The flag is set when a tool's placeholder is added and cleared when the tool ends. If it is
    // still set but the part is gone, the placeholder is put back at the end, so the view goes on
    // showing that something is being made.
    if (!hasGenerating && hasGeneratingPlaceholder_ && !generatingPlaceholderType_.isEmpty()) {
      logLine(u"🔧 [ChatViewModel] updateLastMessage: RACE CONDITION DETECTED! Flag is true but .generating "
              u"missing. Re-adding .generating(%1)",
              generatingPlaceholderType_);
      parts.append(MessageContent::generating(generatingPlaceholderType_));
    }
    if (hasKind(parts, Kind::generating) || hasGeneratingPlaceholder_)
      logLine(u"✏️ [ChatViewModel] updateLastMessage AFTER: finalHasGenerating=%1, content count=%2",
              hasKind(parts, Kind::generating), parts.size());
  });
  if (signal) raiseContentSignal(t);
}

void ChatStreamHandler::appendTextToMessage(const QString& text) {
  const Transcript t = session_.transcript();
  // Searches for the last assistant message, which need not be the last row; without one the text
  // is dropped.
  const int row = session_.lastAssistantIndex(t);
  if (row < 0) return;
  session_.edit(t, row, [&](QList<MessageContent>& parts) { parts.append(MessageContent::text(text)); });
}

// ---- tools ----

void ChatStreamHandler::appendArtifactPlaceholder() {
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) return;
  const int row = session_.count(t) - 1;
  // A second tool start while the placeholder is there adds nothing, so the artifact's arguments
  // keep going into one part.
  if (hasArtifactPlaceholder(session_.partsAt(t, row))) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] Artifact placeholder already exists, skipping"));
    return;
  }
  session_.edit(t, row, [](QList<MessageContent>& parts) { parts.append(artifactPlaceholder()); });
}

void ChatStreamHandler::appendGeneratingPlaceholder(const QString& type) {
  logLine(u"🖼️ [ChatViewModel] appendGeneratingPlaceholder called with type: %1", type);
  // Set before any message is looked for, so the flags stand on every path below, also when a
  // placeholder already exists.
  hasGeneratingPlaceholder_ = true;
  generatingPlaceholderType_ = type;
  logLine(u"🖼️ [ChatViewModel] Set hasGeneratingPlaceholder=true, type=%1", type);
  if (type == QLatin1String("image")) {
    logLine(QStringLiteral("🖼️🖼️🖼️ [ChatViewModel] Setting showImageSkeleton = TRUE!"));
    setSkeleton(true);
  }
  const Transcript t = session_.transcript();
  const int row = session_.lastAssistantIndex(t);
  // With no assistant message yet, one is created to carry the placeholder.
  if (row < 0) {
    logLine(QStringLiteral("🖼️ [ChatViewModel] No AI message found, creating placeholder AI message"));
    session_.append(t, session_.newAssistantMessage({MessageContent::generating(type)}));
    logLine(u"✅ [ChatViewModel] Created AI message with .generating(%1) placeholder", type);
    return;
  }
  const QList<MessageContent> parts = session_.partsAt(t, row);
  logLine(u"🖼️ [ChatViewModel] appendGeneratingPlaceholder: lastAIIndex=%1, content count=%2", row, parts.size());
  // One generating part per message, whatever its type: an image placeholder also keeps a video
  // one from being added.
  if (hasKind(parts, Kind::generating)) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] appendGeneratingPlaceholder: already has generating placeholder"));
    return;
  }
  // A copy of the parts taken inside the edit, for the log line alone.
  QList<MessageContent> after;
  session_.edit(t, row, [&](QList<MessageContent>& content) {
    content.append(MessageContent::generating(type));
    after = content;
  });
  logLine(u"✅ [ChatViewModel] appendGeneratingPlaceholder: added .generating(%1) at END, new content count=%2, content: %3",
          type, after.size(), partsDescription(after));
  raiseContentSignal(t);
  logLine(u"🔄 [ChatViewModel] contentUpdateTrigger incremented to %1", vm_.contentUpdateTrigger());
}

void ChatStreamHandler::handleImageToolEnd(const QJsonObject& content) {
  logLine(u"🖼️ [ChatViewModel] handleImageToolEnd called with content: %1", dump(content));
  logLine(u"🖼️ [ChatViewModel] Content keys: %1", content.keys().join(QStringLiteral(", ")));
  // Only a boolean true counts as loading. The image is then still being made, so the placeholder
  // is ensured and the rest, which ends the tool, is skipped.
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
  // Before the checks below, so the skeleton disappears even when there is no message to put the
  // image into.
  setSkeleton(false);
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) {
    logLine(QStringLiteral("❌ [ChatViewModel] messages is empty!"));
    return;
  }
  const int row = session_.lastAssistantIndex(t);
  if (row < 0) {
    logLine(QStringLiteral("❌ [ChatViewModel] handleImageToolEnd: No AI message found!"));
    return;
  }
  logLine(u"🖼️ [ChatViewModel] Last AI message at index %1 has %2 content items", row, session_.partsAt(t, row).size());
  session_.edit(t, row, [&](QList<MessageContent>& parts) { applyImageToolEnd(parts, content); });
  logLine(u"🖼️ [ChatViewModel] Updated AI message at index %1 with image content", row);
}

// Shared by the video and the file tool: puts the finished `part` in place of the placeholder of
// `type`. `caller` serves only the log line for a missing message. The flags are cleared first, so
// that later text does not bring the placeholder back.
void ChatStreamHandler::finishToolPart(const QString& caller, const QString& type, const MessageContent& part,
                                       const QString& doneLine) {
  hasGeneratingPlaceholder_ = false;
  generatingPlaceholderType_.clear();
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) return;
  const int row = session_.lastAssistantIndex(t);
  if (row < 0) {
    logLine(u"❌ [ChatViewModel] %1: No AI message found!", caller);
    return;
  }
  // The qualification is needed: inside the class the member of the same name hides the free
  // function that edits the parts.
  session_.edit(t, row, [&](QList<MessageContent>& parts) { streaming::finishToolPart(parts, type, part); });
  logLine(doneLine);
  raiseContentSignal(t);
}

// ---- artifacts ----

void ChatStreamHandler::handleArtifactChunk(const QJsonObject& args) {
  // Collected even if nothing can be shown yet; a later chunk or finalizeArtifact then applies all
  // of it.
  artifactBuffer_.addFragment(args);
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) return;
  const int row = session_.count(t) - 1;
  const std::optional<Artifact> current = lastArtifact(session_.partsAt(t, row));
  // Tried against a copy first: if the collected fragments give no update for this artifact, the
  // transcript is not edited and the view is not bothered.
  if (!current || !artifactBuffer_.apply(*current)) return;
  session_.edit(t, row, [&](QList<MessageContent>& parts) { updateLastArtifact(parts, artifactBuffer_); });
}

void ChatStreamHandler::finalizeArtifact() {
  const Transcript t = session_.transcript();
  if (session_.count(t) > 0) {
    const int row = session_.count(t) - 1;
    if (const auto current = lastArtifact(session_.partsAt(t, row))) {
      // The `true` marks the final pass, unlike in handleArtifactChunk. The artifact is read again
      // afterwards, since `current` still holds it as it was before the edit.
      if (artifactBuffer_.apply(*current, true))
        session_.edit(t, row, [&](QList<MessageContent>& parts) { updateLastArtifact(parts, artifactBuffer_, true); });
      const Artifact finished = *lastArtifact(session_.partsAt(t, row));
      // Kept with the id of its message, so it can be matched to that message later.
      vm_.setLastStreamedArtifact(StreamedArtifact{session_.at(t, row).id, finished});
      logLine(u"💾 [ChatViewModel] Saved artifact for recovery: id=%1, title=%2", finished.id, logSnippet(finished.title));
    }
  }
  // Cleared also when there was no message or no artifact, so no fragment is left for the next
  // one.
  artifactBuffer_.clear();
}

// ---- web search ----

void ChatStreamHandler::appendSearchPlaceholder(const QString& query) {
  logLine(u"🔍 [ChatViewModel] appendSearchPlaceholder called with query: %1", logSnippet(query));
  const Transcript t = session_.transcript();
  const int row = session_.lastAssistantIndex(t);
  if (row < 0) {
    logLine(QStringLiteral("🔍 [ChatViewModel] No AI message found, creating search placeholder AI message"));
    session_.append(t, session_.newAssistantMessage({MessageContent::searchInProgress(query)}));
    return;
  }
  // Only one running search per message; a later query reaches it through updateSearchPlaceholder.
  if (hasKind(session_.partsAt(t, row), Kind::searchInProgress)) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] appendSearchPlaceholder: already has search placeholder"));
    return;
  }
  session_.edit(t, row, [&](QList<MessageContent>& parts) { addSearchInProgress(parts, query); });
  raiseContentSignal(t);
}

void ChatStreamHandler::updateSearchPlaceholder(const QString& query) {
  const Transcript t = session_.transcript();
  const int row = session_.lastAssistantIndex(t);
  // Without an assistant message there is no placeholder to change, so one is created that already
  // carries the query.
  if (row < 0) {
    appendSearchPlaceholder(query);
    return;
  }
  session_.edit(t, row, [&](QList<MessageContent>& parts) { setSearchInProgressQuery(parts, query); });
  raiseContentSignal(t);
}

void ChatStreamHandler::handleWebSearchEnd(const QJsonObject& content) {
  logLine(u"🔍 [ChatViewModel] handleWebSearchEnd: %1", dump(content));
  // The query shown during the search is passed along with the result, which is why onToolEnd
  // resets the state only after this method.
  const WebSearchContent search = searchContentFrom(content, vm_.webSearchState().query);
  logLine(u"🔍 [ChatViewModel] Parsed search content: query=%1, results=%2, images=%3, answer=%4",
          logSnippet(search.query.value_or(QString())), search.results ? search.results->size() : 0,
          search.images ? search.images->size() : 0, search.answer ? search.answer->size() : 0);
  const Transcript t = session_.transcript();
  const int row = session_.lastAssistantIndex(t);
  if (row < 0) return;
  QList<MessageContent> after;
  session_.edit(t, row, [&](QList<MessageContent>& parts) {
    finishSearch(parts, search);
    after = parts;
  });
  raiseContentSignal(t);
  logLine(u"🔍🔍🔍 [ChatViewModel] SEARCH COMPLETED! Set searchJustCompleted=TRUE. Current text blocks: %1, total "
          u"content items: %2",
          countKind(after, Kind::text), after.size());
}

// ---- citations ----

void ChatStreamHandler::cleanInlineCitations() {
  logLine(QStringLiteral("🔗🔗🔗 [cleanInlineCitations] CALLED"));
  const Transcript t = session_.transcript();
  if (session_.count(t) == 0) {
    logLine(QStringLiteral("🔗 no messages"));
    return;
  }
  // Looks only at the last message, the one that has just ended, and leaves it alone if it is not
  // the assistant's or has no parts.
  const int row = session_.count(t) - 1;
  const ChatMessage& last = session_.at(t, row);
  if (!isAssistant(last)) {
    logLine(u"🔗 not AI msg, role=%1", toJsonText(last.role));
    return;
  }
  if (!last.content || last.content->isEmpty()) {
    logLine(QStringLiteral("🔗 no content"));
    return;
  }
  QList<MessageContent> parts = *last.content;
  // Works on the copy and returns false when there was nothing to clean; the message is then not
  // replaced and no signal is sent. The `streaming::` picks the free function that this member
  // hides.
  if (!streaming::cleanInlineCitations(parts, citationSettings_)) return;
  session_.replace(t, row, parts);
  raiseContentSignal(t);
}

}  // namespace zorva
