#pragma once

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace zorva {

// One event of an agent run.
struct AgentEvent {
  enum class Kind { textChunk, thinkingChunk, toolStart, toolEnd, error, done };

  Kind kind = Kind::done;
  QString text;    // textChunk, thinkingChunk; the message of an error
  QString name;    // toolStart, toolEnd
  QString detail;  // the tool's input (toolStart) or output (toolEnd)
  double duration = 0;

  static AgentEvent textChunk(const QString& text) { return {Kind::textChunk, text, {}, {}, 0}; }
  static AgentEvent toolStart(const QString& name, const QString& input) { return {Kind::toolStart, {}, name, input, 0}; }
  static AgentEvent toolEnd(const QString& name, const QString& output, double duration) {
    return {Kind::toolEnd, {}, name, output, duration};
  }
  static AgentEvent error(const QString& message) { return {Kind::error, message, {}, {}, 0}; }
  static AgentEvent done() { return {}; }
  bool operator==(const AgentEvent&) const = default;
};

// Reads the runtime's error output as it arrives: decodes it as one UTF-8
// stream (a character cut between two reads is kept whole), splits it into
// lines on the stream (a line written in two parts is one line) and keeps the
// whole text for the final answer.
class AgentErrorOutput {
 public:
  // The lines completed by `chunk`, colour codes removed.
  QStringList feed(const QByteArray& chunk);
  // The last line when the output did not end with a line feed.
  QStringList finish();
  const QString& collected() const { return collected_; }

  // Removes terminal colour runs ("[0;32m"); the escape character before them stays.
  static QString stripColourCodes(const QString& line);
  // A tool start or end for an "[exec]" or "[tool]" line.
  static std::optional<AgentEvent> toolEvent(const QString& cleanLine);
  // The texts of the final answer: the JSON object that begins with
  // "{\n  \"payloads\"", read with a JSON reader. Nothing when there is no
  // such object or its "payloads" is not a list of objects.
  static std::optional<QStringList> finalAnswer(const QString& collected);

 private:
  QStringList takeLines(QString text);

  QStringDecoder decoder_{QStringDecoder::Utf8};
  QString collected_;
  QString partialLine_;
};

}  // namespace zorva
