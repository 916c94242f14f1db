#pragma once

#include "chat/ChatFrames.h"
#include "chat/ChatRecords.h"
#include "chatviewmodel/ArtifactStreaming.h"
#include "chatviewmodel/ChatStreamHandling.h"
#include "chatviewmodel/Citations.h"
#include "chatviewmodel/GenerationSession.h"
#include "chatviewmodel/StreamTarget.h"
#include "chatviewmodel/StreamingTextBuffer.h"
#include "platform/Clock.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace zorva {

// Applies the chat socket's streamed events to the chat screen: text and
// thinking through a buffer moved into the answer on an 80 ms beat, tool
// placeholders and their results, the live artifact card, web searches, the
// cleaning of citations and the ends of a generation with their safeguards
// (reconnect timeout, image watchdog, safety finish, the timed error text).
//
// The generation itself (its chat, its parked transcript, its timers) is the
// GenerationSession; what a tool's result does to an answer's parts is the
// pure functions of ToolPlaceholders, WebSearchStreaming and ArtifactStreaming.
// The handler dispatches each event to them; the app and the tests drive it
// through handleSocketEvent() and the hooks and see what it does in the view
// model's messages, properties and signals.
class ChatStreamHandler : public QObject, public ChatStreamHandling {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds flushInterval{80};
  static constexpr std::chrono::seconds imageWatchdogDelay{180};
  static constexpr std::chrono::seconds reconnectTimeoutDelay{120};
  static constexpr std::chrono::seconds safetyFinishDelay{5};
  static constexpr std::chrono::seconds errorDisplayDelay{8};
  static inline const QString imageTimeoutText = QStringLiteral("Не удалось создать изображение: время ожидания истекло");

  explicit ChatStreamHandler(StreamTarget target);
  ~ChatStreamHandler() override;

  void handleSocketEvent(const SocketEvent& event) override;
  void generationStarted() override;
  void generationStopped() override;
  void chatDeleted(qint64 chatId) override;
  void generationRecovered() override;
  void screenWillChange() override { session_.park(); }
  void screenChatChanged() override { showPendingError(); }

 private:
  using Transcript = GenerationSession::Transcript;
  using Timer = GenerationSession::Timer;

  // ---- the streaming buffer ----
  void bufferStreamingChunk(const QString& chunk, bool isThinking);
  void flushStreamingBuffer();
  void updateLastMessage(const QString& piece, bool isThinking);
  void appendTextToMessage(const QString& text);

  // ---- tools ----
  void appendArtifactPlaceholder();
  void appendGeneratingPlaceholder(const QString& type);
  void handleImageToolEnd(const QJsonObject& content);
  // Replaces the generating placeholders of `type` in the last answer with the finished part.
  void finishToolPart(const QString& caller, const QString& type, const MessageContent& part, const QString& doneLine);
  void handleArtifactChunk(const QJsonObject& args);
  void finalizeArtifact();
  void appendSearchPlaceholder(const QString& query);
  void updateSearchPlaceholder(const QString& query);
  void handleWebSearchEnd(const QJsonObject& content);
  void cleanInlineCitations();

  // ---- the screen ----
  void raiseContentSignal(const Transcript& t);
  void setToolStatus(const std::optional<QString>& text);
  void setSkeleton(bool on);
  void showPendingError();
  QString chatName(qint64 chatId) const;

  // ---- the generation's ends ----
  void followRunningGeneration();
  // Lets the generation go without caching it; the rest of its stream is
  // dropped.
  void abandonGeneration();
  // The same, and a screen that showed it stops showing it as generating.
  void letGenerationGo();
  // What every forced end does: the screen stops generating (when it shows
  // the generation), no replay, no tool status or skeleton, no hint.
  void endOnScreen();
  void rekeyPendingGeneration(const Chat& chat);
  // Removes the record of the generation in flight and its completion tracking.
  void markGenerationCompleted();

  // ---- timers ----
  void startBeat();
  void stopBeat();
  void startImageWatchdog();
  void scheduleSafetyFinish();
  void startReconnectTimeout();

  // ---- events ----
  void onStreamEnd();
  void onError(const SocketEvent& event);
  void onConnected();
  void onCreation(const Chat& chat);
  void onToolStart(const QString& tool);
  void onToolEnd(const QString& tool, const std::optional<QJsonObject>& content);
  void onArtifactChunk(const QString& tool, const QJsonObject& args);

  StreamTarget target_;
  StreamScreen& vm_;
  Clock& clock_;
  GenerationSession session_;
  streaming::CitationSettings citationSettings_;

  QString chunkBuffer_;
  QString thinkingBuffer_;
  bool beatRunning_ = false;

  bool isReconnectReplay_ = false;
  std::optional<streaming::ReplayMatcher> replay_;

  bool hasGeneratingPlaceholder_ = false;
  QString generatingPlaceholderType_;
  bool skeleton_ = false;
  streaming::ArtifactBuffer artifactBuffer_;
  QMetaObject::Connection organizationObserver_;
  bool discarding_ = false;
  // Errors that ended an answer while its chat was not on screen, shown when
  // the user opens that chat again.
  QHash<qint64, QString> pendingErrors_;
};

}  // namespace zorva
