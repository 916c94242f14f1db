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
  virtual void ping() = 0;
  virtual void close(int code) = 0;

 Q_SIGNALS:
  void opened();
  // The peer closed the connection with a close frame.
  void closed(int code, const QString& reason);
  // The handshake or the connection failed; `httpStatus` is the handshake
  // reply's status when the server refused the upgrade.
  void failed(std::optional<int> httpStatus, const QString& error);
  void textReceived(const QString& text);
  void pong();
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
  explicit WebSocketChatTransport(QObject* parent = nullptr);
  ~WebSocketChatTransport() override;

  void open(const QNetworkRequest& request) override;
  bool sendText(const QString& text) override;
  void ping() override;
  void close(int code) override;

  // The status of a refused handshake, read from QWebSocket's error text
  // (Qt 6.4 reports it nowhere else).
  static std::optional<int> handshakeStatus(const QString& errorText);

 private:
  void finish();
  QWebSocket* socket_;
  bool opened_ = false;
  bool finished_ = false;
  bool closingByUs_ = false;
};

class WebSocketChatTransportFactory final : public ChatTransportFactory {
 public:
  std::unique_ptr<ChatTransport> make() override { return std::make_unique<WebSocketChatTransport>(); }
};

}  // namespace zorva
