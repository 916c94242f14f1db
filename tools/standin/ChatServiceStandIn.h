#pragma once

#include "StandInServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QWebSocket;

namespace zorva::standin {

// The chat part of the service: the socket ticket, the chat WebSocket with its
// frames in both directions, and the REST calls on chats and messages. Tests
// script it (stream an answer, close mid-stream, stop answering pings, refuse
// the handshake) and read what it received.
class ChatServiceStandIn : public QObject {
  Q_OBJECT
 public:
  static inline const QString socketPath = QStringLiteral("/ws/v1/chats");

  explicit ChatServiceStandIn(StandInServer& server, QObject* parent = nullptr);

  // ---- data ----
  // Chats as the service lists them; ids from 1000 up.
  QJsonObject addChat(const QString& name, const QString& mode = QStringLiteral("gpt-4o"),
                      std::optional<qint64> projectId = std::nullopt);
  QJsonArray chats() const { return chats_; }
  // The list as the service lists it next (chats renamed, moved, gone).
  void setChats(const QJsonArray& chats) { chats_ = chats; }
  void setMessages(qint64 chatId, const QJsonArray& messages) { messages_.insert(chatId, messages); }
  QJsonArray messages(qint64 chatId) const { return messages_.value(chatId); }
  // Keep each question sent ("create" and "send") in its chat's messages, as
  // the service lists them; off by default, so a test's lists stay its own.
  void setKeepsQuestions(bool keeps) { keepsQuestions_ = keeps; }
  // The id of the next message stored, questions and answers alike.
  qint64 takeMessageId() { return nextMessageId_++; }

  // ---- the ticket ----
  // Tickets carry "&", "+" and "=" so a client that does not encode them
  // loses the ticket.
  QStringList issuedTickets() const { return issued_; }
  void setTicketFailure(std::optional<int> status) { ticketFailure_ = status; }

  // ---- the socket ----
  // Refuse every handshake with this status (401 for an expired session).
  void setRefuseHandshakes(std::optional<int> status) { refuseStatus_ = status; }
  // The answer streamed for every "create" or "send": these chunks, then "end".
  void setAnswerChunks(const QStringList& chunks) { answerChunks_ = chunks; }
  // Close the socket with `code` after this many chunks of the next answer.
  void closeMidStream(int afterChunks, int code);
  // Replaces the plain answer: called with the chat's id for every "create"
  // (after the "create" reply) and "send"; the script sends its own frames.
  void setAnswerScript(std::function<void(qint64 chatId)> script) { answerScript_ = std::move(script); }
  // Stop reading the current socket: pings go unanswered, frames unread.
  void stallCurrentSocket();
  void closeCurrentSocket(int code, const QString& reason = QString());
  void sendFrame(const QJsonObject& frame);
  void sendRawText(const QString& text);
  // Frames no well-behaved service sends, for the client's defences: a binary
  // message, a frame written byte for byte (a text frame that is not UTF-8,
  // one over the client's size limit), and a connection lost without a
  // close frame.
  void sendBinary(const QByteArray& bytes);
  // `pieces` > 1 writes the frame in that many parts, `pieceDelayMs` apart:
  // a long message still on its way.
  void sendRawFrame(quint8 opcode, const QByteArray& payload, int pieces = 1, int pieceDelayMs = 0);
  void dropCurrentSocket();
  bool hasOpenSocket() const;

  // Every frame received, in arrival order, and the handshakes seen.
  QList<QJsonObject> receivedFrames() const { return frames_; }
  void clearReceivedFrames() { frames_.clear(); }
  QList<RecordedRequest> handshakes() const { return handshakes_; }
  int acceptedSockets() const { return accepted_; }

 Q_SIGNALS:
  void frameReceived(const QJsonObject& frame);
  void socketAccepted();

 private:
  void installRoutes();
  void onSocket(QWebSocket* socket, const RecordedRequest& handshake);
  void onFrame(QWebSocket* socket, const QString& text);
  void streamAnswer(QWebSocket* socket, qint64 chatId);
  void keepQuestion(qint64 chatId, const QJsonObject& data);
  bool hasChat(qint64 id) const;
  QTcpSocket* currentTcpSocket() const;

  StandInServer& server_;
  QJsonArray chats_;
  QHash<qint64, QJsonArray> messages_;
  qint64 nextChatId_ = 1000;
  qint64 nextMessageId_ = 5000;
  bool keepsQuestions_ = false;

  QStringList issued_;
  QSet<QString> unusedTickets_;
  std::optional<int> ticketFailure_;
  std::optional<int> refuseStatus_;
  QStringList answerChunks_{QStringLiteral("Здравствуйте"), QStringLiteral(", чем "), QStringLiteral("помочь?")};
  std::function<void(qint64 chatId)> answerScript_;
  int closeAfterChunks_ = -1;
  int closeCode_ = 1011;

  QPointer<QWebSocket> current_;
  QList<QJsonObject> frames_;
  QList<RecordedRequest> handshakes_;
  int accepted_ = 0;
};

// The demo service's chat: a few chats and the streaming socket.
ChatServiceStandIn* installChatService(StandInServer& server);

}  // namespace zorva::standin
