#include "support/TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "platform/Log.h"

#include <QDir>

namespace zorva::test {

void isolateUserFolders() {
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
  setLogSink([lines = lines_](const QString& line) {
    QMutexLocker lock(&lines->mutex);
    lines->lines.append(line);
  });
}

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

bool spinUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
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
