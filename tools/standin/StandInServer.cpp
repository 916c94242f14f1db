/*
 * A small HTTP/1.1 and WebSocket server on the loopback address, whose replies are made by
 * registered handlers. Bytes on a connection are peeked until a head and its body are complete,
 * then the request is recorded, announced, matched to a route and answered. Upgrade requests are
 * handed over, unread, to a WebSocket server that does not listen itself. Two properties on each
 * socket steer the flow: "zorvaDelayed" keeps later requests unread while an answer is pending,
 * and "zorvaHung" discards further input for good.
 */
#include "StandInServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace zorva::standin {

// Names compare without regard to case and the first match wins. A missing header and an empty one
// both give an empty value; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

Reply Reply::json(const QByteArray& body, int status) {
  Reply r;
  r.status = status;
  r.body = body;
  return r;
}

Reply Reply::text(const QByteArray& body, int status, const QByteArray& contentType) {
  Reply r;
  r.status = status;
  r.body = body;
  r.contentType = contentType;
  return r;
}

// Clearing the content type makes write() leave that header out.
Reply Reply::empty(int status) {
  Reply r;
  r.status = status;
  r.contentType.clear();
  return r;
}

Reply Reply::redirect(const QUrl& to, int status) {
  Reply r = empty(status);
  r.headers.append(qMakePair(QByteArray("Location"), to.toEncoded()));
  return r;
}

// Statuses not listed, such as 405, get the placeholder "Status"; the number is what counts for
// clients.
QString reasonPhrase(int status) {
  switch (status) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 204: return QStringLiteral("No Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    default: return QStringLiteral("Status");
  }
}

namespace {

struct ParsedHead {
  RecordedRequest request;
  qsizetype headLength = 0;
  qsizetype contentLength = 0;
  bool upgrade = false;
};

// Gives nothing until the blank line that ends the head has arrived, so callers can retry with
// more data. Nothing is consumed. Missing parts of the request line come out empty, and lengths
// are relative to the start of the data.
std::optional<ParsedHead> parseHead(const QByteArray& data) {
  const qsizetype end = data.indexOf("\r\n\r\n");
  if (end < 0) return std::nullopt;
  ParsedHead head;
  head.headLength = end + 4;
  // Splitting at the line feed leaves a carriage return on each line, which trimming removes.
  const QList<QByteArray> lines = data.left(end).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  head.request.method = requestLine.value(0);
  const QByteArray target = requestLine.value(1);
  const qsizetype q = target.indexOf('?');
  head.request.path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
  head.request.rawPath = QString::fromLatin1(q < 0 ? target : target.left(q));
  head.request.rawQuery = q < 0 ? QString() : QString::fromLatin1(target.mid(q + 1));
  head.request.query = QUrlQuery(head.request.rawQuery);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    head.request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  // Must follow the header loop, since it searches the headers collected there. Without a
  // Content-Length the conversion gives 0, meaning no body.
  head.contentLength = head.request.header("Content-Length").toLongLong();
  head.upgrade = head.request.header("Upgrade").toLower() == "websocket";
  const QString& path = head.request.path;
  // The prefix is cut off just when it is a whole path part, so a longer first segment that merely
  // begins with the same letters keeps its full path.
  head.request.endpoint = path.startsWith(StandInServer::apiPrefix + QLatin1Char('/')) || path == StandInServer::apiPrefix
                              ? path.mid(StandInServer::apiPrefix.size())
                              : path;
  return head;
}

// Rebuilds the request record from an accepted socket, because the WebSocket server has read the
// handshake bytes itself. A handshake is a GET without a body.
RecordedRequest fromWebSocket(QWebSocket* socket) {
  RecordedRequest r;
  r.method = "GET";
  const QUrl url = socket->requestUrl();
  r.path = url.path();
  r.endpoint = r.path.startsWith(StandInServer::apiPrefix) ? r.path.mid(StandInServer::apiPrefix.size()) : r.path;
  r.rawPath = url.path(QUrl::FullyEncoded);
  r.rawQuery = url.query(QUrl::FullyEncoded);
  r.query = QUrlQuery(url);
  const QNetworkRequest req = socket->request();
  for (const QByteArray& name : req.rawHeaderList()) r.headers.append({name, req.rawHeader(name)});
  return r;
}

}  // namespace

StandInServer::StandInServer(QObject* parent)
    : QObject(parent),
      tcp_(new QTcpServer(this)),
      ws_(new QWebSocketServer(QStringLiteral("zorva-standin"), QWebSocketServer::NonSecureMode, this)) {
  connect(tcp_, &QTcpServer::newConnection, this, &StandInServer::onNewConnection);
  connect(ws_, &QWebSocketServer::newConnection, this, [this] {
    while (ws_->hasPendingConnections()) {
      QWebSocket* socket = ws_->nextPendingConnection();
      // Makes the socket a child of this server, where dropAllConnections() finds it.
      socket->setParent(this);
      connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
      const RecordedRequest handshake = fromWebSocket(socket);
      // Accepted handshakes are recorded here, refused ones in onReadyRead(), so each appears once
      // among the requests.
      requests_.append(handshake);
      Q_EMIT requestReceived(handshake);
      Q_EMIT webSocketConnected(socket, handshake);
    }
  });
}

StandInServer::~StandInServer() = default;

// Port 0 lets the system choose a free port, which port() then reports. The URLs below are built
// from it, so they are useful after listening has begun.
bool StandInServer::listen(quint16 port) { return tcp_->listen(QHostAddress::LocalHost, port); }

quint16 StandInServer::port() const { return tcp_->serverPort(); }

QString StandInServer::listenError() const { return tcp_->errorString(); }

QUrl StandInServer::origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

QString StandInServer::apiBaseURL() const { return origin().toString() + apiPrefix; }

QUrl StandInServer::webSocketURL(const QString& path) const {
  return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(path));
}

void StandInServer::setReply(const QByteArray& method, const QString& endpoint, const Reply& reply) {
  route(method, endpoint, [reply](const RecordedRequest&) { return reply; });
}

// The endpoint is taken literally: characters such as "." or "?" are escaped before it becomes a
// pattern.
void StandInServer::route(const QByteArray& method, const QString& endpoint, Handler handler) {
  routePattern(method, QRegularExpression::escape(endpoint), std::move(handler));
}

void StandInServer::routePattern(const QByteArray& method, const QString& pattern, Handler handler) {
  // Later routes win, so a test can override a default route.
  routes_.prepend({method, QRegularExpression(QStringLiteral("^(?:%1)$").arg(StandInServer::apiPrefix + pattern)),
                   std::move(handler)});
}

// Matches the full path without adding the API prefix, for addresses outside the API. It shares
// the route list, so here too the latest registration wins.
void StandInServer::page(const QByteArray& method, const QString& path, Handler handler) {
  routes_.prepend({method, QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(path))),
                   std::move(handler)});
}

void StandInServer::clearRoutes() { routes_.clear(); }

QList<RecordedRequest> StandInServer::requestsTo(const QString& endpoint) const {
  QList<RecordedRequest> out;
  for (const auto& r : requests_)
    if (r.endpoint == endpoint) out.append(r);
  return out;
}

// Aborting cuts connections at once, without sending data still waiting to go out. Sockets are
// found as children of this server, which is why they are given that parent when accepted.
void StandInServer::dropAllConnections() {
  for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
  for (QWebSocket* socket : findChildren<QWebSocket*>()) socket->abort();
}

// Routes are compared with the decoded full path, not the shortened endpoint. The handler is
// returned as a copy, so it may replace or clear routes while it runs. An empty handler means no
// route matched.
Handler StandInServer::findHandler(const RecordedRequest& request) const {
  for (const auto& entry : routes_)
    if (entry.method == request.method && entry.pattern.match(request.path).hasMatch()) return entry.handler;
  return {};
}

void StandInServer::onNewConnection() {
  while (tcp_->hasPendingConnections()) {
    QTcpSocket* socket = tcp_->nextPendingConnection();
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

// Runs for new data and again after a postponed answer, since requests left unread in the meantime
// raise no further signal. The loop answers several requests sent back to back, in order.
void StandInServer::onReadyRead(QTcpSocket* socket) {
  if (socket->property("zorvaHung").toBool()) {
    socket->readAll();
    return;
  }
  // A later request waits, unread, until the delayed answer before it is out.
  if (socket->property("zorvaDelayed").toBool()) return;
  for (;;) {
    // Only the head is looked at: peeking a whole large body on every chunk
    // made a big upload cost the square of its size.
    constexpr qint64 headLimit = 1024 * 1024;
    // Peeking leaves the bytes in the socket, so an incomplete request can be looked at afresh
    // when more arrives, and an upgrade can be passed on whole.
    const QByteArray available = socket->peek(qMin(socket->bytesAvailable(), headLimit));
    const auto head = parseHead(available);
    if (!head) return;

    if (head->upgrade) {
      RecordedRequest request = head->request;
      if (upgradeFilter_) {
        // A refusal is an ordinary HTTP reply. The head is consumed, the request recorded, and the
        // connection closed once the reply has been written out.
        if (auto refusal = upgradeFilter_(request)) {
          socket->read(head->headLength);
          requests_.append(request);
          Q_EMIT requestReceived(request);
          refusal->headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
          write(socket, *refusal, request.method);
          socket->disconnectFromHost();
          return;
        }
      }
      // The WebSocket server reads the handshake itself from the untouched bytes.
      disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
      // Drops the deleteLater connection made on accepting, so the socket is not deleted from here
      // while the WebSocket side is using it.
      disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
      ws_->handleConnection(socket);
      return;
    }

    // Until the whole body is there nothing is read: with a 200-byte head and a Content-Length of
    // 1000, it waits for 1200 bytes and then takes exactly those, leaving the next request in
    // place.
    if (socket->bytesAvailable() < head->headLength + head->contentLength) return;
    socket->read(head->headLength);
    RecordedRequest request = head->request;
    request.body = socket->read(head->contentLength);
    requests_.append(request);
    Q_EMIT requestReceived(request);
    respond(socket, request);
    // Stops if the answer is still pending or never comes, or if the connection was dropped while
    // the request was being handled.
    if (socket->property("zorvaHung").toBool() || socket->property("zorvaDelayed").toBool() ||
        socket->state() != QAbstractSocket::ConnectedState)
      return;
  }
}

void StandInServer::respond(QTcpSocket* socket, const RecordedRequest& request) {
  const Handler handler = findHandler(request);
  const Reply reply = handler ? handler(request) : Reply::json(R"({"message":"Not Found"})", 404);
  // The order matters: hanging wins over a gate, and a closed gate over a delay. A reply that
  // waited at a gate is written when it opens, without its delay added.
  if (reply.hang) {
    socket->setProperty("zorvaHung", true);
    return;
  }
  if (reply.gate && !reply.gate->isOpen()) {
    socket->setProperty("zorvaDelayed", true);
    QPointer<QTcpSocket> guard(socket);
    Reply opened = reply;
    opened.gate = nullptr;
    // With the socket as context, the connection goes away along with it. Queuing makes the write
    // happen from the event loop instead of inside the call that opens the gate.
    connect(reply.gate.data(), &ReplyGate::opened, socket, [this, guard, opened, method = request.method] {
      if (!guard) return;
      guard->setProperty("zorvaDelayed", false);
      write(guard, opened, method);
      if (guard->bytesAvailable() > 0) onReadyRead(guard);
    }, Qt::QueuedConnection);
    return;
  }
  if (reply.delayMs > 0) {
    // Later requests on this connection wait behind this one, as HTTP/1.1 wants.
    socket->setProperty("zorvaDelayed", true);
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guard, reply, method = request.method] {
      if (!guard) return;
      // Cleared before writing, because write() may set it again for a trickled body;
      // onReadyRead() then sees that and leaves the next request waiting.
      guard->setProperty("zorvaDelayed", false);
      write(guard, reply, method);
      if (guard->bytesAvailable() > 0) onReadyRead(guard);
    });
    return;
  }
  write(socket, reply, request.method);
}

void StandInServer::write(QTcpSocket* socket, const Reply& reply, const QByteArray& method) {
  QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status).toLatin1() + "\r\n";
  if (!reply.contentType.isEmpty()) head += "Content-Type: " + reply.contentType + "\r\n";
  // States the full body size even when the body is cut short below, so the client can tell that
  // bytes are missing. A HEAD request gets the same length and no body.
  head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  for (const auto& [key, value] : reply.headers) head += key + ": " + value + "\r\n";
  head += "\r\n";
  socket->write(head);
  if (method == "HEAD") return;
  // Sends the first part and then goes silent with the connection open; 0 stalls right after the
  // head, and a negative value turns this off.
  if (reply.stallAfterBytes >= 0) {
    socket->write(reply.body.left(reply.stallAfterBytes));
    socket->setProperty("zorvaHung", true);
    return;
  }
  if (reply.closeAfterBytes >= 0) {
    socket->write(reply.body.left(reply.closeAfterBytes));
    // Flushing and waiting briefly gives the partial body a chance to leave, since abort() throws
    // away unsent data. Marking the socket as hung keeps new requests from being answered in the
    // meantime.
    socket->flush();
    socket->setProperty("zorvaHung", true);
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(20, this, [guard] {
      if (guard) guard->abort();
    });
    return;
  }
  if (reply.trickleBytes > 0 && reply.body.size() > reply.trickleBytes) {
    // Later requests on this connection wait until the body is out.
    socket->setProperty("zorvaDelayed", true);
    QPointer<QTcpSocket> guard(socket);
    // The timer belongs to the socket and ends with it. The first piece goes out after one
    // interval, not at once.
    auto* timer = new QTimer(socket);
    // The count is shared so that it lasts from one tick to the next. A 10-byte body in steps of 4
    // goes out as 4, 4 and 2 bytes; the count then stands at 12, past the size, which ends the
    // timer.
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, this, [this, guard, timer, sent, reply] {
      if (!guard) return;
      guard->write(reply.body.mid(*sent, reply.trickleBytes));
      *sent += reply.trickleBytes;
      if (*sent < reply.body.size()) return;
      timer->deleteLater();
      guard->setProperty("zorvaDelayed", false);
      if (guard->bytesAvailable() > 0) onReadyRead(guard);
    });
    timer->start(reply.trickleIntervalMs);
    return;
  }
  socket->write(reply.body);
}

}  // namespace zorva::standin
