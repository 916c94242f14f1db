#include "app/SingleInstance.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace zorva {

QString SingleInstance::defaultServerName() {
  const QByteArray profile = UserDefaults::storeDirectory().toUtf8();
  const QString tag = QString::fromLatin1(QCryptographicHash::hash(profile, QCryptographicHash::Sha256).toHex().left(16));
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  const QString name = QStringLiteral("zorva-") + tag;
  // The runtime folder is private to the user; without one Qt picks its own folder.
  return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.setMaxPendingConnections(8);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      socket->setReadBufferSize(maxMessageBytes + 4);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

SingleInstance::~SingleInstance() { server_.close(); }

bool SingleInstance::forwardToRunningInstance(const QStringList& arguments, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  const QByteArray body = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
  if (body.size() > maxMessageBytes) return false;
  QByteArray message(4, '\0');
  qToBigEndian<quint32>(quint32(body.size()), message.data());
  message += body;
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running copy closes the connection once it has read the message.
  socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  if (server_.listen(serverName_)) return true;
  if (server_.serverError() == QAbstractSocket::AddressInUseError) {
    // Nobody answered on it (forwardToRunningInstance came first): a socket
    // left behind by a copy that crashed.
    QLocalServer::removeServer(serverName_);
    if (server_.listen(serverName_)) return true;
  }
  logLine(u"⚠️ [SingleInstance] Could not listen: %1", server_.errorString());
  return false;
}

void SingleInstance::readClient(QLocalSocket* socket) {
  if (socket->bytesAvailable() < 4) return;
  QByteArray header = socket->peek(4);
  const quint32 length = qFromBigEndian<quint32>(header.constData());
  if (length > quint32(maxMessageBytes)) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < qint64(4 + length)) return;
  socket->read(4);
  const QJsonDocument document = QJsonDocument::fromJson(socket->read(length));
  socket->disconnectFromServer();
  if (!document.isArray()) return;
  QStringList arguments;
  for (const QJsonValue& value : document.array()) {
    if (!value.isString()) continue;
    if (arguments.size() >= maxArguments) break;
    arguments << value.toString();
  }
  Q_EMIT argumentsReceived(arguments);
}

}  // namespace zorva
