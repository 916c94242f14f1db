#include "chat/ChatTransport.h"

#include <QRegularExpression>
#include <QAbstractSocket>
#include <QStringDecoder>
#include <QWebSocket>

namespace zorva {

namespace {

// The close codes QWebSocket sends by itself when what it received breaks the
// protocol: 1002 (a malformed frame), 1007 (text that is not UTF-8), 1009 (a
// message over the size limit). The service never closes with these.
bool isOwnProtocolClose(int code) { return code == 1002 || code == 1007 || code == 1009; }

}  // namespace

WebSocketChatTransport::WebSocketChatTransport(QObject* parent)
    : WebSocketChatTransport(defaultMaxIncomingMessageSize, parent) {}

WebSocketChatTransport::WebSocketChatTransport(qint64 maxIncomingMessageSize, QObject* parent)
    : ChatTransport(parent),
      socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)),
      maxIncoming_(maxIncomingMessageSize) {
  // Checked against each frame's announced length before it is read: a huge
  // frame never reaches memory.
  socket_->setMaxAllowedIncomingMessageSize(static_cast<quint64>(maxIncoming_));
  socket_->setMaxAllowedIncomingFrameSize(static_cast<quint64>(maxIncoming_));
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
  QObject::connect(socket_, &QWebSocket::pong, this, [this](quint64, const QByteArray& payload) { Q_EMIT pong(payload); });
  // Either side's close frame: the closing handshake has begun.
  QObject::connect(socket_, &QWebSocket::aboutToClose, this, [this] { closeHandshake_ = true; });
  QObject::connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError error) {
    if (finished_ || closingByUs_) return;
    // The end of an open connection shows up as "remote host closed"
    // followed by the disconnect, which tells a close from a drop.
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
    const int code = static_cast<int>(socket_->closeCode());
    if (!closeHandshake_) {
      // No close frame came: the connection was lost, not closed.
      Q_EMIT failed(std::nullopt, QStringLiteral("The connection dropped without a close frame"));
      return;
    }
    if (isOwnProtocolClose(code)) {
      const QString why = code == 1009 ? QStringLiteral("a message over %1 bytes was refused").arg(maxIncoming_)
                          : code == 1007 ? QStringLiteral("a text frame was not valid UTF-8")
                                         : QStringLiteral("a frame broke the protocol");
      Q_EMIT failed(std::nullopt, QStringLiteral("This client closed the connection with code ") + QString::number(code) +
                                      QStringLiteral(": ") + why);
      return;
    }
    Q_EMIT closed(code, socket_->closeReason());
  });
}

void WebSocketChatTransport::watchIncomingBytes() {
  // QWebSocket reports a message only once all of it arrived; the socket
  // below it reports every read.
  if (auto* tcp = socket_->findChild<QAbstractSocket*>())
    QObject::connect(tcp, &QIODevice::readyRead, this, [this] { Q_EMIT activity(); });
}

WebSocketChatTransport::~WebSocketChatTransport() {
  closingByUs_ = true;
  socket_->abort();
}

void WebSocketChatTransport::open(const QNetworkRequest& request) {
  socket_->open(request);
  watchIncomingBytes();
}

bool WebSocketChatTransport::sendText(const QString& text) {
  if (socket_->state() != QAbstractSocket::ConnectedState) return false;
  return socket_->sendTextMessage(text) > 0 || text.isEmpty();
}

void WebSocketChatTransport::ping(const QByteArray& payload) { socket_->ping(payload); }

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
