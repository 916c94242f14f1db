#pragma once

#include "ChatServiceStandIn.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace zorva::standin {

// Scripted answers of the chat socket, streamed frame by frame on a timer the
// way the service streams them: plain text in small chunks, thinking then
// text, the image, video and document tools, an artifact written in pieces, a
// web search with results, images and a cited answer, a server error, and a
// socket closed mid-answer that the service replays from its start once the
// client is back. Each finished answer is stored as the service would list it.
class ChatStreamScripts : public QObject {
  Q_OBJECT
 public:
  enum class Answer { plainText, thinkingThenText, image, video, file, artifact, webSearch, error, closeAndReplay };

  explicit ChatStreamScripts(ChatServiceStandIn& chat, QObject* parent = nullptr);
  ~ChatStreamScripts() override;

  // The answer every following "create" and "send" gets.
  void use(Answer answer) { answer_ = answer; }
  Answer answer() const { return answer_; }
  // Milliseconds between two frames (5 by default).
  void setFrameInterval(int ms) { interval_ = ms; }
  // Stop after this many frames of the next answer until resume().
  void holdAfter(int frames) { holdAfter_ = frames; }
  void resume();
  bool isHeld() const { return held_; }
  bool isStreaming() const { return !steps_.isEmpty() || held_; }
  // The demo's answers: the picture, video and document point at what the
  // stand-in serves itself, so they show, play and save, and each stored
  // answer keeps its video or document part, as the service lists it.
  void serveMedia(const QString& image, const QString& video, const QString& file);

  // What the client should end with, for the checks.
  static QString finalText(Answer answer);
  static const QString& imageLink();
  static const QString& videoLink();
  static const QString& fileLink();
  static const QString& artifactId();
  static const QString& artifactText();
  static const QString& searchQuery();
  static const QString& errorMessage();

 Q_SIGNALS:
  void held();
  void finished(qint64 chatId);

 private:
  struct Step {
    enum Kind { frame, closeSocket, awaitReconnect, store } kind = frame;
    QJsonObject payload;
  };
  void start(qint64 chatId);
  void next();
  QList<Step> stepsFor(Answer answer, qint64 chatId) const;

  ChatServiceStandIn& chat_;
  QPointer<ChatServiceStandIn> chatGuard_;
  Answer answer_ = Answer::plainText;
  int interval_ = 5;
  int holdAfter_ = -1;
  bool held_ = false;
  bool waitingForSocket_ = false;
  int sent_ = 0;
  qint64 chatId_ = 0;
  QList<Step> steps_;
  QTimer timer_;
  QString image_ = imageLink();
  QString video_ = videoLink();
  QString file_ = fileLink();
  bool storesMedia_ = false;
};

// Lets the demo service answer with the scripts in turn, one per message.
ChatStreamScripts* installStreamScripts(StandInServer& server);

}  // namespace zorva::standin
