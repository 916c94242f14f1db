/*
 * Serves the chat REST routes and the chat WebSocket from lists held in memory. A client takes a
 * ticket over GET and spends it in the handshake, which the upgrade filter checks; after that its
 * "create" and "send" frames reach onFrame, which stores what they bring and passes the answer on
 * to streamAnswer. Routes and socket share chats_ and messages_, so what a frame stores is what
 * the next GET lists. Calls on the current socket mean the latest accepted one, reached through
 * QWebSocket or through the TCP socket below it.
 */
#include "ChatServiceStandIn.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace zorva::standin {

namespace {

const char* kTimestamp = "2026-01-15T10:00:00.000Z";

// An array stays an array; anything else goes through toObject(), so a string, a number or null
// comes out as "{}".
QByteArray bytesOf(const QJsonValue& v) {
  if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
  return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

QJsonObject frame(const QString& event, const QJsonObject& data) {
  return {{QStringLiteral("event"), event}, {QStringLiteral("data"), data}};
}

qint64 idFrom(const QRegularExpressionMatch& m, int group) { return m.captured(group).toLongLong(); }

}  // namespace

// The routes and the filter hold `this`, so the object has to live as long as the server takes
// requests. installChatService ensures that by making the server its parent.
ChatServiceStandIn::ChatServiceStandIn(StandInServer& server, QObject* parent) : QObject(parent), server_(server) {
  installRoutes();
  server_.setUpgradeFilter([this](const RecordedRequest& r) -> std::optional<Reply> {
    // Recorded before any check, so handshakes() lists the refused ones too.
    handshakes_.append(r);
    if (r.path != socketPath) return Reply::json(R"({"message":"Not Found"})", 404);
    // Tested before the ticket is touched: a handshake refused here leaves its ticket unused, and
    // the same ticket still works once the refusal is lifted.
    if (refuseStatus_) return Reply::json(R"({"message":"Unauthorized"})", *refuseStatus_);
    // Full decoding turns %26 and %2B back into "&" and "+". Sent unencoded, "tk1&a+b=c/d" is
    // split at the "&" and arrives as "tk1", which is in no set.
    const QString ticket = r.query.queryItemValue(QStringLiteral("ticket"), QUrl::FullyDecoded);
    // remove() is true only for a ticket still in the set, so one call both checks and spends it;
    // a second handshake with it gets 401.
    if (!unusedTickets_.remove(ticket)) return Reply::json(R"({"message":"Invalid ticket"})", 401);
    return std::nullopt;
  });
  QObject::connect(&server_, &StandInServer::webSocketConnected, this,
                   [this](QWebSocket* socket, const RecordedRequest& handshake) { onSocket(socket, handshake); });
}

QJsonObject ChatServiceStandIn::addChat(const QString& name, const QString& mode, std::optional<qint64> projectId) {
  QJsonObject chat{{QStringLiteral("id"), nextChatId_++},
                   {QStringLiteral("name"), name},
                   {QStringLiteral("mode"), mode},
                   {QStringLiteral("createdAt"), QLatin1String(kTimestamp)},
                   {QStringLiteral("updatedAt"), QLatin1String(kTimestamp)},
                   {QStringLiteral("userId"), QStringLiteral("user-1")},
                   {QStringLiteral("isFavorite"), false}};
  if (projectId) chat.insert(QStringLiteral("projectId"), *projectId);
  chats_.append(chat);
  return chat;
}

// Looks in the list itself because setChats and DELETE can change it freely; an id below
// nextChatId_ does not prove that the chat exists.
bool ChatServiceStandIn::hasChat(qint64 id) const {
  for (const QJsonValue& chat : chats_)
    if (chat.toObject().value(QStringLiteral("id")).toInteger() == id) return true;
  return false;
}

void ChatServiceStandIn::installRoutes() {
  server_.route("GET", QStringLiteral("/sockets/ticket"), [this](const RecordedRequest&) {
    if (ticketFailure_) return Reply::json(R"({"message":"ticket refused"})", *ticketFailure_);
    // issued_ only grows, so the number is new each time even after earlier tickets are spent:
    // "tk1&a+b=c/d", then "tk2&a+b=c/d".
    const QString ticket = QStringLiteral("tk%1&a+b=c/d").arg(issued_.size() + 1);
    issued_.append(ticket);
    unusedTickets_.insert(ticket);
    return Reply::json(bytesOf(QJsonObject{{QStringLiteral("ticket"), ticket}}));
  });

  server_.route("GET", QStringLiteral("/chats"), [this](const RecordedRequest&) {
    return Reply::json(bytesOf(QJsonObject{{QStringLiteral("data"), chats_}}));
  });

  server_.routePattern("GET", QStringLiteral("/chats/(-?\\d+)/messages"), [this](const RecordedRequest& r) {
    static const QRegularExpression re(QStringLiteral("/chats/(-?\\d+)/messages"));
    const qint64 id = idFrom(re.match(r.endpoint), 1);
    // An unknown chat is a 404, while a known chat without messages gets an empty "data" array.
    if (!hasChat(id)) return Reply::json(R"({"message":"Chat not found"})", 404);
    return Reply::json(bytesOf(QJsonObject{{QStringLiteral("data"), messages_.value(id)}}));
  });

  server_.routePattern("DELETE", QStringLiteral("/chats/(-?\\d+)"), [this](const RecordedRequest& r) {
    // "/chats/1000" splits at the slashes into "", "chats" and "1000", so section 2 is the id.
    const qint64 id = r.endpoint.section(QLatin1Char('/'), 2, 2).toLongLong();
    for (qsizetype i = 0; i < chats_.size(); ++i)
      if (chats_.at(i).toObject().value(QStringLiteral("id")).toInteger() == id) {
        chats_.removeAt(i);
        // The messages go with the chat, otherwise they would stay in messages_ under an id that
        // addChat does not give out again.
        messages_.remove(id);
        return Reply::json(R"({"success":true})");
      }
    return Reply::json(R"({"message":"Chat not found"})", 404);
  });

  server_.routePattern("PATCH", QStringLiteral("/chats/(-?\\d+)"), [this](const RecordedRequest& r) {
    const qint64 id = r.endpoint.section(QLatin1Char('/'), 2, 2).toLongLong();
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    for (qsizetype i = 0; i < chats_.size(); ++i) {
      QJsonObject chat = chats_.at(i).toObject();
      if (chat.value(QStringLiteral("id")).toInteger() != id) continue;
      // Checked only once the chat is found, so an unknown id gets 404 whatever the body holds.
      if (!body.value(QStringLiteral("name")).isString()) return Reply::json(R"({"message":"name required"})", 400);
      chat.insert(QStringLiteral("name"), body.value(QStringLiteral("name")));
      // `chat` is a copy of the list's entry; without replace() the new name would be in the reply
      // but not in the next listing.
      chats_.replace(i, chat);
      return Reply::json(bytesOf(chat));
    }
    return Reply::json(R"({"message":"Chat not found"})", 404);
  });

  server_.routePattern("PUT", QStringLiteral("/chats/(-?\\d+)/favorite"), [this](const RecordedRequest& r) {
    const qint64 id = r.endpoint.section(QLatin1Char('/'), 2, 2).toLongLong();
    const QString flag = r.query.queryItemValue(QStringLiteral("isFavorite"));
    // Unlike the rename, this checks its input before the lookup: a bad flag is a 400 even for an
    // unknown chat.
    if (flag != QLatin1String("true") && flag != QLatin1String("false"))
      return Reply::json(R"({"message":"isFavorite required"})", 400);
    for (qsizetype i = 0; i < chats_.size(); ++i) {
      QJsonObject chat = chats_.at(i).toObject();
      if (chat.value(QStringLiteral("id")).toInteger() != id) continue;
      chat.insert(QStringLiteral("isFavorite"), flag == QLatin1String("true"));
      chats_.replace(i, chat);
      return Reply::json(bytesOf(chat));
    }
    return Reply::json(R"({"message":"Chat not found"})", 404);
  });

  // No chat, artifact or version is looked up; each matching path gets the same bytes.
  server_.routePattern("GET", QStringLiteral("/chats/(-?\\d+)/artifacts/(.+)/(\\d+)/pdf"), [](const RecordedRequest&) {
    Reply reply = Reply::text("%PDF-1.4\n% stand-in artifact\n%%EOF\n", 200, "application/pdf");
    return reply;
  });
}

void ChatServiceStandIn::onSocket(QWebSocket* socket, const RecordedRequest&) {
  // One client socket at a time: a newer connection cuts off the older one without a closing
  // handshake.
  if (current_ && current_ != socket) current_->abort();
  // Set before socketAccepted() goes out, so a listener that sends at once reaches the new socket.
  current_ = socket;
  ++accepted_;
  QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                   [this, socket](const QString& text) { onFrame(socket, text); });
  Q_EMIT socketAccepted();
}

void ChatServiceStandIn::onFrame(QWebSocket* socket, const QString& text) {
  // Text that is not a JSON object becomes an empty object. It is still recorded and signalled,
  // but matches no event and gets no reply.
  const QJsonObject f = QJsonDocument::fromJson(text.toUtf8()).object();
  frames_.append(f);
  // Emitted before the frame is handled, so a directly connected slot can still change the chunks
  // or the script used for this very frame.
  Q_EMIT frameReceived(f);
  const QString event = f.value(QStringLiteral("event")).toString();
  const QJsonObject data = f.value(QStringLiteral("data")).toObject();
  if (event == QLatin1String("create")) {
    QJsonObject chat = addChat(QStringLiteral("Новая беседа"), data.value(QStringLiteral("mode")).toString(),
                               data.contains(QStringLiteral("projectId"))
                                   ? std::optional<qint64>(data.value(QStringLiteral("projectId")).toInteger())
                                   : std::nullopt);
    // The "create" reply goes first because it tells the client the new chat's id; the question is
    // stored next, so it stands before its answer in the list.
    socket->sendTextMessage(QString::fromUtf8(bytesOf(frame(QStringLiteral("create"), chat))));
    keepQuestion(chat.value(QStringLiteral("id")).toInteger(), data);
    streamAnswer(socket, chat.value(QStringLiteral("id")).toInteger());
  } else if (event == QLatin1String("send")) {
    keepQuestion(data.value(QStringLiteral("chatId")).toInteger(), data);
    streamAnswer(socket, data.value(QStringLiteral("chatId")).toInteger());
  } else if (event == QLatin1String("abort")) {
    socket->sendTextMessage(QString::fromUtf8(bytesOf(frame(QStringLiteral("end"), {}))));
  }
}

// When nothing is kept, no id is used up either: the first answer then gets 5000. With keeping on,
// the question takes 5000 and the answer 5001.
void ChatServiceStandIn::keepQuestion(qint64 chatId, const QJsonObject& data) {
  if (!keepsQuestions_ || !hasChat(chatId)) return;
  QJsonArray stored = messages_.value(chatId);
  stored.append(QJsonObject{{QStringLiteral("id"), takeMessageId()},
                            {QStringLiteral("createdAt"), QLatin1String(kTimestamp)},
                            {QStringLiteral("chatId"), chatId},
                            {QStringLiteral("role"), QStringLiteral("user")},
                            {QStringLiteral("content"), data.value(QStringLiteral("content"))},
                            {QStringLiteral("usageTokens"), 0}});
  messages_.insert(chatId, stored);
}

void ChatServiceStandIn::streamAnswer(QWebSocket* socket, qint64 chatId) {
  // A script replaces everything below, including the storing of the answer and the "end" frame.
  // An empty function tests false and brings the plain answer back.
  if (answerScript_) {
    answerScript_(chatId);
    return;
  }
  QString answer;
  for (int i = 0; i < answerChunks_.size(); ++i) {
    // Tested before chunk i is sent: with 2, chunks 0 and 1 go out and the socket closes in place
    // of the third. The partial answer is not stored and no "end" follows. Resetting to -1 lets
    // the next answer run through.
    if (closeAfterChunks_ == i) {
      closeAfterChunks_ = -1;
      socket->close(static_cast<QWebSocketProtocol::CloseCode>(closeCode_), QStringLiteral("stand-in closed mid-stream"));
      return;
    }
    answer += answerChunks_.at(i);
    socket->sendTextMessage(
        QString::fromUtf8(bytesOf(frame(QStringLiteral("chunk"), {{QStringLiteral("content"), answerChunks_.at(i)}}))));
  }
  QJsonArray stored = messages_.value(chatId);
  stored.append(QJsonObject{{QStringLiteral("id"), nextMessageId_++},
                            {QStringLiteral("createdAt"), QLatin1String(kTimestamp)},
                            {QStringLiteral("chatId"), chatId},
                            {QStringLiteral("role"), QStringLiteral("assistant")},
                            {QStringLiteral("content"),
                             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                    {QStringLiteral("text"), answer}}}},
                            {QStringLiteral("usageTokens"), 0}});
  // Stored before "end" is sent, so a client that reloads the messages on "end" finds the answer.
  messages_.insert(chatId, stored);
  socket->sendTextMessage(QString::fromUtf8(bytesOf(frame(QStringLiteral("end"), {}))));
}

void ChatServiceStandIn::closeMidStream(int afterChunks, int code) {
  closeAfterChunks_ = afterChunks;
  closeCode_ = code;
}

// Finds the TCP connection under the WebSocket by its pair of ports. The connections share the
// server's port, so for clients on one machine the peer port tells them apart.
QTcpSocket* ChatServiceStandIn::currentTcpSocket() const {
  if (!current_) return nullptr;
  for (QTcpSocket* tcp : server_.findChildren<QTcpSocket*>())
    if (tcp->peerPort() == current_->peerPort() && tcp->localPort() == current_->localPort()) return tcp;
  return nullptr;
}

void ChatServiceStandIn::stallCurrentSocket() {
  // The socket reads nothing more, so pings are never answered: a connection
  // that is dead without saying so.
  if (QTcpSocket* tcp = currentTcpSocket()) QObject::disconnect(tcp, &QTcpSocket::readyRead, nullptr, nullptr);
}

void ChatServiceStandIn::sendBinary(const QByteArray& bytes) {
  if (current_) current_->sendBinaryMessage(bytes);
}

void ChatServiceStandIn::sendRawFrame(quint8 opcode, const QByteArray& payload, int pieces, int pieceDelayMs) {
  QTcpSocket* tcp = currentTcpSocket();
  if (!tcp) return;
  // A final, unmasked frame, as a server writes them.
  QByteArray frame;
  // 0x80 marks the frame as final and the low four bits carry the opcode, so a text frame (opcode
  // 1) starts with 0x81.
  frame.append(static_cast<char>(0x80 | (opcode & 0x0f)));
  const quint64 length = static_cast<quint64>(payload.size());
  // Up to 125 the length fits in this byte; 126 announces two length bytes and 127 eight, high
  // byte first. A payload of 300 bytes gives 126, 0x01, 0x2c.
  if (length < 126) {
    frame.append(static_cast<char>(length));
  } else if (length <= 0xffff) {
    frame.append(static_cast<char>(126));
    for (int shift = 8; shift >= 0; shift -= 8) frame.append(static_cast<char>((length >> shift) & 0xff));
  } else {
    frame.append(static_cast<char>(127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.append(static_cast<char>((length >> shift) & 0xff));
  }
  frame.append(payload);
  if (pieces <= 1) {
    tcp->write(frame);
    tcp->flush();
    return;
  }
  // Rounded up so that the parts cover the whole frame: 10 bytes in 4 pieces go out as 3, 3, 3 and
  // 1. Nothing else may be sent until the last part is out, or it would land inside this frame.
  const qsizetype size = (frame.size() + pieces - 1) / pieces;
  QPointer<QTcpSocket> target(tcp);
  for (int i = 0; i < pieces; ++i)
    QTimer::singleShot(i * pieceDelayMs, this, [target, part = frame.mid(i * size, size)] {
      // The socket can be deleted between two parts; the rest is then dropped.
      if (!target) return;
      target->write(part);
      target->flush();
    });
}

void ChatServiceStandIn::dropCurrentSocket() {
  // abort() also throws away data still waiting to be written, whereas closeCurrentSocket goes
  // through the closing handshake.
  if (QTcpSocket* tcp = currentTcpSocket()) tcp->abort();
}

void ChatServiceStandIn::closeCurrentSocket(int code, const QString& reason) {
  if (current_) current_->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void ChatServiceStandIn::sendFrame(const QJsonObject& f) {
  if (current_) current_->sendTextMessage(QString::fromUtf8(bytesOf(f)));
}

void ChatServiceStandIn::sendRawText(const QString& text) {
  if (current_) current_->sendTextMessage(text);
}

bool ChatServiceStandIn::hasOpenSocket() const {
  // A closed socket keeps current_ set until it is deleted, so the pointer alone does not show an
  // open connection.
  return current_ && current_->state() == QAbstractSocket::ConnectedState;
}

ChatServiceStandIn* installChatService(StandInServer& server) {
  auto* chat = new ChatServiceStandIn(server, &server);
  chat->addChat(QStringLiteral("Путешествие в Казань"));
  const QJsonObject second = chat->addChat(QStringLiteral("Рецепт борща"));
  // The second chat is the only one with history. Its message id, 1, lies well below the counter's
  // start at 5000, so later messages do not clash with it.
  chat->setMessages(second.value(QStringLiteral("id")).toInteger(),
                    QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                           {QStringLiteral("createdAt"), QLatin1String(kTimestamp)},
                                           {QStringLiteral("chatId"), second.value(QStringLiteral("id"))},
                                           {QStringLiteral("role"), QStringLiteral("user")},
                                           {QStringLiteral("content"),
                                            QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                   {QStringLiteral("text"), QStringLiteral("Как сварить борщ?")}}}},
                                           {QStringLiteral("usageTokens"), 0}}});
  return chat;
}

}  // namespace zorva::standin
