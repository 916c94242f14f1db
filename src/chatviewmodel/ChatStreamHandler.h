#pragma once

#include "platform/Clock.h"
#include "chat/ChatFrames.h"
#include "chat/ChatRecords.h"
#include "chatviewmodel/ArtifactStreaming.h"
#include "chatviewmodel/ChatStreamHandling.h"
#include "chatviewmodel/Citations.h"
#include "chatviewmodel/StreamingTextBuffer.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zorva {

class ChatViewModel;

// Applies the chat socket's streamed events to the chat screen: text and
// thinking through a buffer moved into the answer on an 80 ms beat, tool
// placeholders and their results, the live artifact card, web searches, the
// cleaning of citations and the ends of a generation with their safeguards
// (reconnect timeout, image watchdog, safety finish, the timed error text).
//
// Events carry no chat identity. The handler therefore remembers which chat
// the running generation belongs to (-1 until the service announces a new
// chat); while the screen shows another chat the events go to that
// generation's parked transcript in ChatViewModel::activeGenerationChats(),
// which is cached under its own id when the generation ends.
//
// The operations below are the handler's steps; they are public so tests can
// drive each one, the app only calls handleSocketEvent() and the hooks.
class ChatStreamHandler : public QObject, public ChatStreamHandling {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds flushInterval{80};
  static constexpr std::chrono::seconds imageWatchdogDelay{180};
  static constexpr std::chrono::seconds reconnectTimeoutDelay{120};
  static constexpr std::chrono::seconds safetyFinishDelay{5};
  static constexpr std::chrono::seconds errorDisplayDelay{8};
  static inline const QString imageTimeoutText = QStringLiteral("Не удалось создать изображение: время ожидания истекло");

  explicit ChatStreamHandler(ChatViewModel& viewModel);
  ~ChatStreamHandler() override;

  void handleSocketEvent(const SocketEvent& event) override;
  void generationStarted() override;
  void generationStopped() override;
  void chatDeleted(qint64 chatId) override;
  void generationRecovered() override;
  void screenWillChange() override { parkBeforeReset(); }

  // ---- state, for tests and diagnostics ----
  bool isGenerationOpen() const { return open_; }
  // The chat the running generation belongs to (-1: not created yet).
  std::optional<qint64> generationChatId() const { return open_ ? std::optional<qint64>(owner_) : std::nullopt; }
  bool isReconnectReplay() const { return isReconnectReplay_; }
  bool hasGeneratingPlaceholder() const { return hasGeneratingPlaceholder_; }
  const QString& generatingPlaceholderType() const { return generatingPlaceholderType_; }
  bool searchJustCompleted() const { return searchJustCompleted_; }
  const streaming::ArtifactBuffer& artifactBuffer() const { return artifactBuffer_; }
  bool isFlushBeatRunning() const { return beatRunning_; }
  bool hasReconnectTimeout() const { return reconnectTimeout_ != 0; }
  bool hasImageWatchdog() const { return imageWatchdog_ != 0; }
  void setCitationSettings(streaming::CitationSettings settings) { citationSettings_ = std::move(settings); }

  // ---- the streaming buffer ----
  void bufferStreamingChunk(const QString& chunk, bool isThinking);
  void flushStreamingBuffer();
  void updateLastMessage(const QString& piece, bool isThinking);
  void appendTextToMessage(const QString& text);

  // ---- tools ----
  void updateToolStatus(const QString& tool, const QJsonObject& args);
  void appendArtifactPlaceholder();
  void appendGeneratingPlaceholder(const QString& type);
  void removeGeneratingPlaceholder(const QString& type);
  void handleImageToolEnd(const QJsonObject& content);
  void handleVideoToolEnd(const QString& videoUrl);
  void handleFileToolEnd(const QString& fileUrl, const QString& filename, const QString& mimeType);
  // Replaces the generating placeholders of `type` in the last answer with the finished part.
  void finishToolPart(const QString& caller, const QString& type, const MessageContent& part, const QString& doneLine);

  // ---- artifacts ----
  void handleArtifactChunk(const QJsonObject& args);
  void finalizeArtifact();

  // ---- web search ----
  void appendSearchPlaceholder(const QString& query);
  void updateSearchPlaceholder(const QString& query);
  void handleWebSearchEnd(const QJsonObject& content);

  // ---- citations ----
  void cleanInlineCitations();

 private:
  // Where the running generation's messages are: the screen's list model, or
  // its parked copy while another chat is open.
  struct Transcript {
    QList<ChatMessage>* parked = nullptr;
    bool isLive() const { return parked == nullptr; }
  };
  Transcript transcript();
  int count(const Transcript& t) const;
  const ChatMessage& at(const Transcript& t, int row) const;
  void edit(const Transcript& t, int row, const std::function<void(ChatMessage&)>& fn);
  void append(const Transcript& t, const ChatMessage& message);
  int lastAssistantIndex(const Transcript& t) const;  // role ai or assistant
  ChatMessage newAssistantMessage(const QList<MessageContent>& parts) const;

  // Screen state is written only while the generation is the one on screen.
  bool onScreen() { return transcript().isLive(); }
  void raiseContentSignal(const Transcript& t);
  void setToolStatus(const std::optional<QString>& text);
  void setSkeleton(bool on);

  void openGeneration(qint64 owner);
  void followRunningGeneration();
  void parkBeforeReset();
  // Lets the generation go without caching it; the rest of its stream is
  // dropped.
  void abandonGeneration();
  // The same, and a screen that showed it stops showing it as generating.
  void letGenerationGo();
  void showPendingError();
  // Ends the running generation: the parked transcript (if any) is cached
  // under its chat and released, so that chat never stays "generating".
  void closeGeneration(bool cacheLiveTranscript);
  qint64 screenKey() const;
  QString chatName(qint64 chatId) const;

  void startBeat();
  void stopBeat();
  void cancelReconnectTimeout();
  void cancelImageWatchdog();
  void scheduleSafetyFinish();

  void rekeyPendingGeneration(const Chat& chat);
  // Removes the record of the generation in flight and its completion tracking.
  void markGenerationCompleted();

  void onStreamEnd();
  void onError(const SocketEvent& event);
  void onConnected();
  void onCreation(const Chat& chat);
  void onToolStart(const QString& tool);
  void onToolEnd(const QString& tool, const std::optional<QJsonObject>& content);
  void onArtifactChunk(const QString& tool, const QJsonObject& args);

  ChatViewModel& vm_;
  Clock& clock_;
  streaming::CitationSettings citationSettings_;

  bool open_ = false;
  qint64 owner_ = -1;
  bool liveHoldsGeneration_ = false;

  QString chunkBuffer_;
  QString thinkingBuffer_;
  bool beatRunning_ = false;
  Clock::TimerId beatTimer_ = 0;

  bool isReconnectReplay_ = false;
  std::optional<streaming::ReplayMatcher> replay_;
  Clock::TimerId reconnectTimeout_ = 0;
  Clock::TimerId imageWatchdog_ = 0;

  bool hasGeneratingPlaceholder_ = false;
  QString generatingPlaceholderType_;
  bool skeleton_ = false;
  streaming::ArtifactBuffer artifactBuffer_;
  bool searchJustCompleted_ = false;
  QMetaObject::Connection organizationObserver_;
  bool discarding_ = false;
  // Errors that ended an answer while its chat was not on screen, shown when
  // the user opens that chat again.
  QHash<qint64, QString> pendingErrors_;
};

}  // namespace zorva
