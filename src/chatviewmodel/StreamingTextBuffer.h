#pragma once

#include "chat/ChatRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace zorva::streaming {

// How flushed pieces of a streamed answer enter the parts of the message that
// receives them. Work is proportional to the piece, except while a replay
// after a reconnect is being matched (see ReplayMatcher).

// Turns the escaped line breaks, tabs and quotes some models send into the
// characters they stand for ("\\134n", "\\n", "\\134t", "\\134\"").
QString unescapePiece(const QString& piece);

// Length as the user sees it (grapheme clusters).
int visibleLength(const QString& text);

// Appends a thinking piece: dropped (false) when it is at least 10 visible
// characters long and the thinking so far already ends with it.
bool applyThinkingPiece(QList<MessageContent>& parts, const QString& piece);

// Appends an answer piece after the rules of where text goes (the last text
// part, or the first text part after the last finished web search). Returns
// whether the transcript should be told the answer grew (a new part, or
// roughly every 300 characters, 500 after a search).
bool applyTextPiece(QList<MessageContent>& parts, const QString& piece, int* newPartIndex = nullptr);

// The texts of all text parts joined without separator.
QString joinedText(const QList<MessageContent>& parts, MessageContent::Kind kind = MessageContent::Kind::text);
bool hasKind(const QList<MessageContent>& parts, MessageContent::Kind kind);

// Where `pattern` first occurs in `text` at or after `from` (-1: nowhere), in
// time proportional to both, whatever the text repeats.
qsizetype findLinear(QStringView text, QStringView pattern, qsizetype from = 0);

// The length of the longest end of `text` that `piece` starts with, in time
// proportional to the piece.
qsizetype longestOverlap(QStringView text, QStringView piece);

// After a reconnect during a generation the service sends the answer again
// from its start (or from some point of it) before going on. The matcher
// holds the answer as it stood at the reconnect and walks the replayed pieces
// along it: a piece found there is dropped, and once the replay runs past the
// end of what was shown only the new remainder is kept. Only pieces that
// arrive in this window are ever dropped, so an answer that legitimately
// repeats itself (code lines, table rules) keeps every repeat.
class ReplayMatcher {
 public:
  explicit ReplayMatcher(QString shown) : shown_(std::move(shown)) {}

  // What of `piece` is new: nullopt while the piece is a replay (drop it),
  // else the part to append. `minLength` is the duplicate threshold (visible
  // characters): a shorter piece is always new.
  std::optional<QString> newPart(const QString& piece, int minLength);
  qsizetype cursor() const { return cursor_; }

 private:
  QString shown_;
  qsizetype cursor_ = 0;
};

}  // namespace zorva::streaming
