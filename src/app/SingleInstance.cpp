#include "app/SingleInstance.h"

#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace zorva {

namespace {

// What the running copy sends back once it has read a message whole.
const QByteArray acknowledgement = QByteArrayLiteral("\x06");

}  // namespace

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

bool SingleInstance::forwardToRunningInstance(const QStringList& arguments, int timeoutMs, int quitWaitMs) {
  QElapsedTimer waited;
  waited.start();
  QLocalSocket socket;
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  const QByteArray body = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
  if (body.size() > maxMessageBytes) return false;
  QByteArray message(4, '\0');
  qToBigEndian<quint32>(quint32(body.size()), message.data());
  message += body;
  socket.write(message);
  socket.waitForBytesWritten(timeoutMs);
  // A copy whose event loop still runs answers at once. One that has ended
  // it (quitting: writes flushed, children ended) holds the socket until it
  // exits, and the connection then drops unread.
  bool waitLogged = false;
  while (socket.state() == QLocalSocket::ConnectedState) {
    if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(timeoutMs)) {
      if (socket.read(1) == acknowledgement) return true;
      continue;
    }
    if (socket.state() != QLocalSocket::ConnectedState) break;
    if (waited.elapsed() >= quitWaitMs) {
      logLine(u"⚠️ [SingleInstance] The running copy has not answered in %1 s: starting anyway",
              QString::number(waited.elapsed() / 1000));
      return false;
    }
    if (!waitLogged) logLine(QStringLiteral("⏳ [SingleInstance] The running copy does not answer (quitting?): waiting for it"));
    waitLogged = true;
  }
  // Hung up without answering. A copy of an earlier version reads the
  // message, hangs up and goes on listening; a quitting one is gone.
  QLocalSocket probe;
  probe.connectToServer(serverName_);
  if (probe.waitForConnected(timeoutMs)) {
    probe.abort();
    return true;
  }
  if (waitLogged) logLine(QStringLiteral("[SingleInstance] The running copy has quit: starting"));
  return false;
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
  // Taken: the other start may end (the bytes go out before the hang-up).
  socket->write(acknowledgement);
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
