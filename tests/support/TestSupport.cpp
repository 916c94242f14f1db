/*
 * Gives tests surroundings of their own: private folders, a record of the log, a port that
 * refuses, and ways to run the event loop by hand. The log sink and its LogCapture share one list
 * under one mutex. spinUntil() ends on a condition or a deadline, deliverQueued() on an idle
 * round.
 */
#include "support/TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "platform/Log.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zorva::test {

void isolateUserFolders() {
  // Static, so the folder outlasts the call and stays until the process exits; a second call
  // reuses it.
  static QTemporaryDir dir;
  const QString root = dir.path();
  for (const char* name : {"config", "cache", "data", "state"}) QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name));
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toUtf8());
  // The keyring session keeps its own data folder.
  if (qEnvironmentVariableIsEmpty("ZORVA_IN_KEYRING_SESSION"))
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_STATE_HOME", (root + QStringLiteral("/state")).toUtf8());
}

LogCapture::LogCapture() {
  // The sink holds its own reference to the list, so a late line never touches a destroyed
  // LogCapture.
  setLogSink([lines = lines_](const QString& line) {
    QMutexLocker lock(&lines->mutex);
    lines->lines.append(line);
  });
}

// Sets an empty sink rather than restoring an earlier one, so captures don't nest.
LogCapture::~LogCapture() { setLogSink({}); }

QStringList LogCapture::lines() const {
  QMutexLocker lock(&lines_->mutex);
  return lines_->lines;
}

bool LogCapture::contains(const QString& text) const {
  for (const QString& line : lines())
    if (line.contains(text)) return true;
  return false;
}

void LogCapture::clear() {
  QMutexLocker lock(&lines_->mutex);
  lines_->lines.clear();
}

QByteArray pngBytes(const QColor& color, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(color);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return out;
}

RefusingPort::RefusingPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 lets the kernel pick a free one, which getsockname() reads back; on failure port_ stays
  // 0.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { release(); }

void RefusingPort::release() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second release(), such as the destructor's, do nothing; port_ keeps its number for the
  // test's server.
  fd_ = -1;
}

bool spinUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // Checked before the clock, so a condition that already holds succeeds even with a timeout of 0.
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void deliverQueued() {
  QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
  // Bounded, for a zero timer that restarts itself.
  for (int round = 0; round < 10000; ++round) {
    QCoreApplication::sendPostedEvents();
    if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) return;
  }
}

}  // namespace zorva::test
