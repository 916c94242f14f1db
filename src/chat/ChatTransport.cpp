#include "chat/ChatTransport.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QWebSocket>

namespace zorva {

WebSocketChatTransport::WebSocketChatTransport(QObject* parent)
    : ChatTransport(parent), socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
  QObject::connect(socket_, &QWebSocket::connected, this, [this] {
    opened_ = true;
    Q_EMIT opened();
  });
  QObject::connect(socket_, &QWebSocket::textMessageReceived, this, &ChatTransport::textReceived);
  QObject::connect(socket_, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
    // Only text that is valid UTF-8 is a frame.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (!decoder.hasError()) Q_EMIT textReceived(text);
  });
  QObject::connect(socket_, &QWebSocket::pong, this, [this] { Q_EMIT pong(); });
  QObject::connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError error) {
    if (finished_ || closingByUs_) return;
    // The peer ending an open connection shows up as "remote host closed"
    // followed by the disconnect, which reports it as a close.
    if (opened_ && error == QAbstractSocket::RemoteHostClosedError) return;
    finished_ = true;
    const QString text = socket_->errorString();
    Q_EMIT failed(opened_ ? std::nullopt : handshakeStatus(text), text);
  });
  QObject::connect(socket_, &QWebSocket::disconnected, this, [this] {
    if (finished_ || closingByUs_) return;
    finished_ = true;
    if (!opened_) {
      Q_EMIT failed(std::nullopt, QStringLiteral("The connection closed during the handshake"));
      return;
    }
    Q_EMIT closed(static_cast<int>(socket_->closeCode()), socket_->closeReason());
  });
}

WebSocketChatTransport::~WebSocketChatTransport() {
  closingByUs_ = true;
  socket_->abort();
}

void WebSocketChatTransport::open(const QNetworkRequest& request) { socket_->open(request); }

bool WebSocketChatTransport::sendText(const QString& text) {
  if (socket_->state() != QAbstractSocket::ConnectedState) return false;
  return socket_->sendTextMessage(text) > 0 || text.isEmpty();
}

void WebSocketChatTransport::ping() { socket_->ping(); }

void WebSocketChatTransport::close(int code) {
  closingByUs_ = true;
  socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

std::optional<int> WebSocketChatTransport::handshakeStatus(const QString& errorText) {
  static const QRegularExpression status(QStringLiteral("status code:? (\\d{3})"), QRegularExpression::CaseInsensitiveOption);
  const auto match = status.match(errorText);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toInt();
}

}  // namespace zorva
