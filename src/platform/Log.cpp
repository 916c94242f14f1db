/*
 * Builds log lines from patterns and values, and passes each line first to an installed sink, then
 * to a Qt logging category. The sink is shared state behind one mutex, held only while the sink is
 * copied or swapped.
 */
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
    // Copied under the lock but called outside it, so a sink that itself logs or calls setLogSink
    // does not deadlock on this non-recursive mutex.
    sink = currentSink();
  }
  if (sink) sink(oneLine);
  qCInfo(zorvaLog).noquote() << oneLine;
}

QString logSnippet(const QString& text, qsizetype limit) {
  if (limit < 0 || text.size() <= limit) return text;
  qsizetype cut = limit;
  // Never split a character that takes two UTF-16 units.
  if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut) + QStringLiteral("… (+") + QString::number(text.size() - cut) + QStringLiteral(" chars)");
}

QString formatLogText(QStringView pattern, const QStringList& values) {
  QString out;
  out.reserve(pattern.size());
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
      const int digit = pattern.at(i + 1).digitValue();
      // digitValue() is -1 for a non-digit, so "%x", "%0" and, with two values, "%3" fall through
      // and are copied as written.
      if (digit >= 1 && digit <= values.size()) {
        out += values.at(digit - 1);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

LogSink setLogSink(LogSink sink) {
  QMutexLocker lock(&sinkMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

}  // namespace zorva
