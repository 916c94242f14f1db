#pragma once

#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWebSocket;

namespace zorva {

// One WebSocket connection as the chat service needs it. Each object is used
// for one connection attempt; after `closed` or `failed` it is done.
class ChatTransport : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void open(const QNetworkRequest& request) = 0;
  // False when the text could not be handed to the connection.
  virtual bool sendText(const QString& text) = 0;
  // The peer answers with a pong carrying `payload` once it has read
  // everything sent before the ping.
  virtual void ping(const QByteArray& payload) = 0;
  virtual void close(int code) = 0;

 Q_SIGNALS:
  void opened();
  // The peer closed the connection with a close frame.
  void closed(int code, const QString& reason);
  // The handshake or the connection failed; `httpStatus` is the handshake
  // reply's status when the server refused the upgrade. An open connection
  // that drops without a close frame, or that this side had to close because
  // of what it received (an oversized message, invalid UTF-8), fails too.
  void failed(std::optional<int> httpStatus, const QString& error);
  void textReceived(const QString& text);
  void pong(const QByteArray& payload);
  // Bytes arrived from the peer: the connection is alive, even while a long
  // message is still on its way.
  void activity();
};

class ChatTransportFactory {
 public:
  virtual ~ChatTransportFactory() = default;
  virtual std::unique_ptr<ChatTransport> make() = 0;
};

// The transport over QWebSocket.
class WebSocketChatTransport final : public ChatTransport {
  Q_OBJECT
 public:
  // The largest message taken from the peer; a larger one is refused before
  // it is read into memory and the connection is closed with 1009.
  static constexpr qint64 defaultMaxIncomingMessageSize = 32 * 1024 * 1024;

  explicit WebSocketChatTransport(QObject* parent = nullptr);
  WebSocketChatTransport(qint64 maxIncomingMessageSize, QObject* parent = nullptr);
  ~WebSocketChatTransport() override;

  void open(const QNetworkRequest& request) override;
  bool sendText(const QString& text) override;
  void ping(const QByteArray& payload) override;
  void close(int code) override;

  // The status of a refused handshake, read from QWebSocket's error text
  // (Qt 6.4 reports it nowhere else).
  static std::optional<int> handshakeStatus(const QString& errorText);

 private:
  void finish();
  void watchIncomingBytes();
  QWebSocket* socket_;
  qint64 maxIncoming_;
  bool opened_ = false;
  bool finished_ = false;
  bool closingByUs_ = false;
  bool closeHandshake_ = false;
};

class WebSocketChatTransportFactory final : public ChatTransportFactory {
 public:
  explicit WebSocketChatTransportFactory(qint64 maxIncomingMessageSize = WebSocketChatTransport::defaultMaxIncomingMessageSize)
      : maxIncoming_(maxIncomingMessageSize) {}
  std::unique_ptr<ChatTransport> make() override { return std::make_unique<WebSocketChatTransport>(maxIncoming_); }

 private:
  qint64 maxIncoming_;
};

}  // namespace zorva
