#include "platform/Log.h"

#include <QLoggingCategory>
#include <QMutex>

namespace zorva {

namespace {
Q_LOGGING_CATEGORY(zorvaLog, "zorva")

QMutex& sinkMutex() {
  static QMutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void logLine(const QString& line) {
  QString oneLine = line;
  oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
  LogSink sink;
  {
    QMutexLocker lock(&sinkMutex());
    sink = currentSink();
  }
  if (sink) sink(oneLine);
  qCInfo(zorvaLog).noquote() << oneLine;
}

LogSink setLogSink(LogSink sink) {
  QMutexLocker lock(&sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace zorva
