#include "agent/AgentOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <utility>

namespace zorva {

QStringList AgentErrorOutput::feed(const QByteArray& chunk) {
  if (chunk.isEmpty()) return {};
  const QString text = decoder_.decode(chunk);
  collected_ += text;
  return takeLines(text);
}

QStringList AgentErrorOutput::finish() {
  QString rest = decoder_.decode(QByteArray());
  collected_ += rest;
  QStringList lines = takeLines(rest);
  if (!partialLine_.isEmpty()) lines.append(stripColourCodes(std::exchange(partialLine_, QString())));
  return lines;
}

QStringList AgentErrorOutput::takeLines(QString text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), start)) {
    lines.append(stripColourCodes(partialLine_ + text.mid(start, i - start)));
    partialLine_.clear();
    start = i + 1;
  }
  partialLine_ += text.mid(start);
  return lines;
}

QString AgentErrorOutput::stripColourCodes(const QString& line) {
  static const QRegularExpression colour(QStringLiteral("\\[[0-9;]+m"));
  QString clean = line;
  clean.remove(colour);
  return clean;
}

std::optional<AgentEvent> AgentErrorOutput::toolEvent(const QString& line) {
  if (!line.contains(QLatin1String("[exec]")) && !line.contains(QLatin1String("[tool]"))) return std::nullopt;
  if (line.contains(QLatin1String("running")) || line.contains(QLatin1String("start")))
    return AgentEvent::toolStart(QStringLiteral("exec"), line);
  if (line.contains(QLatin1String("done")) || line.contains(QLatin1String("end")) || line.contains(QLatin1String("exit")))
    return AgentEvent::toolEnd(QStringLiteral("exec"), line, 0);
  return std::nullopt;
}

std::optional<QStringList> AgentErrorOutput::finalAnswer(const QString& collected) {
  const qsizetype start = collected.indexOf(QStringLiteral("{\n  \"payloads\""));
  if (start < 0) return std::nullopt;
  // The end of the object, with braces inside strings not counted.
  qsizetype depth = 0, end = -1;
  bool inString = false, escaped = false;
  for (qsizetype i = start; i < collected.size() && end < 0; ++i) {
    const QChar c = collected.at(i);
    if (inString) {
      if (escaped) escaped = false;
      else if (c == QLatin1Char('\\')) escaped = true;
      else if (c == QLatin1Char('"')) inString = false;
    } else if (c == QLatin1Char('"')) {
      inString = true;
    } else if (c == QLatin1Char('{')) {
      ++depth;
    } else if (c == QLatin1Char('}') && --depth == 0) {
      end = i;
    }
  }
  if (end < 0) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(collected.mid(start, end - start + 1).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonValue payloads = document.object().value(QStringLiteral("payloads"));
  if (!payloads.isArray()) return std::nullopt;
  QStringList texts;
  for (const QJsonValue& payload : payloads.toArray()) {
    if (!payload.isObject()) return std::nullopt;
    const QJsonValue text = payload.toObject().value(QStringLiteral("text"));
    if (text.isString() && !text.toString().isEmpty()) texts.append(text.toString());
  }
  return texts;
}

}  // namespace zorva
