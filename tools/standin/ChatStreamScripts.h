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

  // The picture, video and file the answers link to, in place of the
  // default addresses below (the demo links to files it serves itself).
  void linkMedia(const QString& image, const QString& video, const QString& file);

  // What the client should end with, for the checks (with the default links).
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
  QString image() const { return image_.isEmpty() ? imageLink() : image_; }
  QString video() const { return video_.isEmpty() ? videoLink() : video_; }
  QString file() const { return file_.isEmpty() ? fileLink() : file_; }
  // finalText with the links in use.
  QString storedText(Answer answer) const;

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
  qint64 nextMessageId_ = 7000;
  QString image_, video_, file_;
};

// Lets the demo service answer with the scripts in turn, one per message,
// their picture, video and file served by `server` itself. Returns the
// scripts (owned by the chat stand-in), or none without a chat stand-in.
ChatStreamScripts* installStreamScripts(StandInServer& server);

}  // namespace zorva::standin
