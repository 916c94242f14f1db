/*
 * Turns the runtime's raw error output into clean lines and, from the same text, picks out the
 * final JSON answer. feed decodes a chunk and passes the text both to scan, which follows the
 * answer, and to takeLines, which cuts lines, so the answer's own lines are returned too. Chunks
 * must come in the order they were read, with finish after the last. finalAnswer yields nothing
 * until scan has seen the object close.
 */
#include "agent/AgentOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <utility>

namespace zorva {

namespace {

// Matched character for character, so the same object written without the line feed and two spaces
// is not found.
const QString answerMarker = QStringLiteral("{\n  \"payloads\"");

}  // namespace

QStringList AgentErrorOutput::feed(const QByteArray& chunk) {
  if (chunk.isEmpty()) return {};
  const QString text = decoder_.decode(chunk);
  scan(text);
  return takeLines(text);
}

QStringList AgentErrorOutput::finish() {
  QString rest = decoder_.decode(QByteArray());
  scan(rest);
  QStringList lines = takeLines(rest);
  // The exchange empties partialLine_, so a second call does not return the same line again.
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
  // With lineLimit at 65536, an unfinished line of 150000 characters yields two parts and leaves
  // 18928 waiting for more text.
  partialLine_ += text.mid(start);
  // A line without end is handed on in parts rather than held whole.
  while (partialLine_.size() >= lineLimit) {
    lines.append(stripColourCodes(partialLine_.left(lineLimit)));
    partialLine_.remove(0, lineLimit);
  }
  return lines;
}

void AgentErrorOutput::scan(const QString& text) {
  if (text.isEmpty() || state_ == Answer::closed || state_ == Answer::tooLong) return;
  if (state_ == Answer::searching) {
    // The marker may be cut between two reads: search the kept tail with the new text.
    const QString window = searchTail_ + text;
    const qsizetype at = window.indexOf(answerMarker);
    if (at < 0) {
      // The marker has 14 characters, so 13 are kept: enough to complete a cut marker, too few to
      // contain a whole one.
      searchTail_ = window.right(answerMarker.size() - 1);
      return;
    }
    searchTail_.clear();
    // The text now starts with the object's own brace, so depth_ becomes 1 at once and returns to
    // 0 only at the matching brace.
    answer_ = window.mid(at);
    state_ = Answer::inside;
  } else {
    answer_ += text;
  }
  // The end of the object, with braces inside strings not counted.
  for (; scanned_ < answer_.size(); ++scanned_) {
    // scanned_, depth_ and the string flags outlive the call, so each character is examined once
    // and a read may end anywhere, even between a backslash and the quote it escapes.
    const QChar c = answer_.at(scanned_);
    if (inString_) {
      if (escaped_) escaped_ = false;
      else if (c == QLatin1Char('\\')) escaped_ = true;
      else if (c == QLatin1Char('"')) inString_ = false;
    } else if (c == QLatin1Char('"')) {
      inString_ = true;
    } else if (c == QLatin1Char('{')) {
      ++depth_;
    } else if (c == QLatin1Char('}') && --depth_ == 0) {
      // Whatever follows the closing brace in this read is not part of the answer and would make
      // the JSON parse fail.
      answer_.truncate(scanned_ + 1);
      state_ = answer_.size() > answerLimit ? Answer::tooLong : Answer::closed;
      if (state_ == Answer::tooLong) answer_ = QString();
      return;
    }
  }
  // An object still open past the limit is dropped here, which frees its memory and ends the
  // search for good.
  if (answer_.size() > answerLimit) {
    answer_ = QString();
    state_ = Answer::tooLong;
  }
}

std::optional<QStringList> AgentErrorOutput::finalAnswer() const {
  if (state_ != Answer::closed) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(answer_.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonValue payloads = document.object().value(QStringLiteral("payloads"));
  if (!payloads.isArray()) return std::nullopt;
  // An empty "payloads" list gives an empty list, distinct from no answer. Objects without a
  // non-empty text are skipped.
  QStringList texts;
  for (const QJsonValue& payload : payloads.toArray()) {
    if (!payload.isObject()) return std::nullopt;
    const QJsonValue text = payload.toObject().value(QStringLiteral("text"));
    if (text.isString() && !text.toString().isEmpty()) texts.append(text.toString());
  }
  return texts;
}

std::optional<QStringList> AgentErrorOutput::finalAnswer(const QString& output) {
  AgentErrorOutput reader;
  reader.scan(output);
  return reader.finalAnswer();
}

QString AgentErrorOutput::stripColourCodes(const QString& line) {
  // At least one digit or semicolon is required: "[0;32mok[0m" becomes "ok", while "[m" and
  // "[exec]" stay.
  static const QRegularExpression colour(QStringLiteral("\\[[0-9;]+m"));
  QString clean = line;
  clean.remove(colour);
  return clean;
}

std::optional<AgentEvent> AgentErrorOutput::toolEvent(const QString& line) {
  if (!line.contains(QLatin1String("[exec]")) && !line.contains(QLatin1String("[tool]"))) return std::nullopt;
  // Start words are tested first, so "[exec] running, exit 0" counts as a start.
  if (line.contains(QLatin1String("running")) || line.contains(QLatin1String("start")))
    return AgentEvent::toolStart(QStringLiteral("exec"), line);
  if (line.contains(QLatin1String("done")) || line.contains(QLatin1String("end")) || line.contains(QLatin1String("exit")))
    return AgentEvent::toolEnd(QStringLiteral("exec"), line, 0);
  return std::nullopt;
}

}  // namespace zorva
