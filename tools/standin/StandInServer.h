#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace zorva::standin {

// One request as the stand-in received it.
struct RecordedRequest {
  QByteArray method;
  QString path;      // the whole path, "/api/v1/user"
  QString endpoint;  // the path below the API prefix ("/user"), or the whole path outside it
  QString rawPath;   // as sent, still encoded
  QString rawQuery;  // as sent, still encoded
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
};

// Holds answers back until the test opens it (a slow download it lets go
// of when it chooses); answers given after it opened go at once.
class ReplyGate : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool isOpen() const { return open_; }
  void open() {
    if (open_) return;
    open_ = true;
    Q_EMIT opened();
  }
 Q_SIGNALS:
  void opened();

 private:
  bool open_ = false;
};

// What the stand-in answers.
struct Reply {
  int status = 200;
  QByteArray contentType = "application/json";
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;
  int delayMs = 0;           // wait before answering
  bool hang = false;         // never answer
  int closeAfterBytes = -1;  // send the head and this many body bytes, then drop the connection
  int stallAfterBytes = -1;  // send the head and this many body bytes, then nothing more (kept open)
  // Send the body this many bytes at a time, one piece per `trickleIntervalMs`
  // (a slow download that keeps moving); zero: all at once.
  int trickleBytes = 0;
  int trickleIntervalMs = 100;
  // Answered only once this gate is open (see ReplyGate).
  QPointer<ReplyGate> gate;

  static Reply json(const QByteArray& body, int status = 200);
  static Reply text(const QByteArray& body, int status, const QByteArray& contentType = "text/plain");
  static Reply empty(int status = 200);
  static Reply redirect(const QUrl& to, int status = 302);
};

using Handler = std::function<Reply(const RecordedRequest&)>;
// Decides an upgrade request to the socket: nullopt accepts it, a reply refuses it.
using UpgradeFilter = std::function<std::optional<Reply>(const RecordedRequest&)>;

// A real HTTP and WebSocket server on 127.0.0.1 that plays the service.
// Routes are keyed by method and path; a route given with setReply()/route()
// answers the API's endpoints below "/api/v1", one given with page() answers
// a whole path (provider pages and the like). Unknown paths get 404.
class StandInServer : public QObject {
  Q_OBJECT
 public:
  static inline const QString apiPrefix = QStringLiteral("/api/v1");

  explicit StandInServer(QObject* parent = nullptr);
  ~StandInServer() override;

  bool listen(quint16 port = 0);
  quint16 port() const;
  // Why the last listen() failed.
  QString listenError() const;
  QUrl origin() const;     // http://127.0.0.1:<port>
  QString apiBaseURL() const;  // origin + "/api/v1"
  QUrl webSocketURL(const QString& path) const;  // ws://127.0.0.1:<port><path>

  void setReply(const QByteArray& method, const QString& endpoint, const Reply& reply);
  void route(const QByteArray& method, const QString& endpoint, Handler handler);
  // A route whose endpoint matches a regular expression (anchored).
  void routePattern(const QByteArray& method, const QString& pattern, Handler handler);
  void page(const QByteArray& method, const QString& path, Handler handler);
  void clearRoutes();

  QList<RecordedRequest> requests() const { return requests_; }
  QList<RecordedRequest> requestsTo(const QString& endpoint) const;
  void clearRequests() { requests_.clear(); }

  void setUpgradeFilter(UpgradeFilter filter) { upgradeFilter_ = std::move(filter); }
  // Drops every open TCP connection and socket.
  void dropAllConnections();

 Q_SIGNALS:
  void requestReceived(const zorva::standin::RecordedRequest& request);
  // A WebSocket was accepted; the handshake request is passed along. The
  // socket belongs to the server and is deleted when it disconnects.
  void webSocketConnected(QWebSocket* socket, const zorva::standin::RecordedRequest& handshake);

 private:
  struct RouteEntry {
    QByteArray method;
    QRegularExpression pattern;
    Handler handler;
  };

  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void respond(QTcpSocket* socket, const RecordedRequest& request);
  void write(QTcpSocket* socket, const Reply& reply, const QByteArray& method);
  Handler findHandler(const RecordedRequest& request) const;

  QTcpServer* tcp_;
  QWebSocketServer* ws_;
  QList<RouteEntry> routes_;
  QList<RecordedRequest> requests_;
  UpgradeFilter upgradeFilter_;
  QHash<QTcpSocket*, RecordedRequest> pendingUpgrades_;
};

QString reasonPhrase(int status);

}  // namespace zorva::standin
