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
// lines on the stream (a line written in two parts is one line; a line longer
// than lineLimit is handed on in parts) and looks for the final answer as the
// text goes by. Memory stays bounded whatever the runtime writes: of the text
// before the answer only a tail that can hold a cut marker is kept, and of the
// answer no more than answerLimit characters.
class AgentErrorOutput {
 public:
  static constexpr qsizetype lineLimit = 64 * 1024;
  static constexpr qsizetype answerLimit = 16 * 1024 * 1024;

  // The lines completed by `chunk`, colour codes removed.
  QStringList feed(const QByteArray& chunk);
  // The last line when the output did not end with a line feed.
  QStringList finish();
  // The texts of the final answer in what was fed so far (see below).
  std::optional<QStringList> finalAnswer() const;
  // Characters held for the answer and the line being read: bounded.
  qsizetype keptCharacters() const { return searchTail_.size() + answer_.size() + partialLine_.size(); }

  // Removes terminal colour runs ("[0;32m"); the escape character before them stays.
  static QString stripColourCodes(const QString& line);
  // A tool start or end for an "[exec]" or "[tool]" line.
  static std::optional<AgentEvent> toolEvent(const QString& cleanLine);
  // The texts of the final answer: the JSON object that begins with
  // "{\n  \"payloads\"", read with a JSON reader. Nothing when there is no
  // such object, its "payloads" is not a list of objects, or it is longer
  // than answerLimit.
  static std::optional<QStringList> finalAnswer(const QString& output);

 private:
  QStringList takeLines(QString text);
  void scan(const QString& text);

  QStringDecoder decoder_{QStringDecoder::Utf8};
  QString partialLine_;

  // The answer scan: searching for the marker, inside its object, or done
  // (the object closed, or grew past the limit and was dropped).
  enum class Answer { searching, inside, closed, tooLong };
  Answer state_ = Answer::searching;
  QString searchTail_;  // the end of the text searched so far, shorter than the marker
  QString answer_;      // from the marker on
  qsizetype scanned_ = 0;
  qsizetype depth_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
};

}  // namespace zorva
