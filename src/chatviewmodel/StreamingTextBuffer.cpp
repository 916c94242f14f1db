#include "chatviewmodel/StreamingTextBuffer.h"

#include "platform/Log.h"

#include <QTextBoundaryFinder>

namespace zorva::streaming {

using Kind = MessageContent::Kind;

QString unescapePiece(const QString& piece) {
  if (!piece.contains(QLatin1Char('\\'))) return piece;
  QString out = piece;
  out.replace(QStringLiteral("\\134n"), QStringLiteral("\n"));
  out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  out.replace(QStringLiteral("\\134t"), QStringLiteral("\t"));
  out.replace(QStringLiteral("\\134\""), QStringLiteral("\""));
  return out;
}

int visibleLength(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

QString joinedText(const QList<MessageContent>& parts, Kind kind) {
  QString out;
  for (const MessageContent& p : parts)
    if (p.kind == kind) out += p.value;
  return out;
}

bool hasKind(const QList<MessageContent>& parts, Kind kind) {
  for (const MessageContent& p : parts)
    if (p.kind == kind) return true;
  return false;
}

namespace {

// Whether the thinking parts, joined, end with `piece`; reads only as much of
// their tail as the piece is long.
bool thinkingEndsWith(const QList<MessageContent>& parts, const QString& piece) {
  QString tail;
  for (qsizetype i = parts.size() - 1; i >= 0 && tail.size() < piece.size(); --i)
    if (parts.at(i).kind == Kind::thinking) tail.prepend(parts.at(i).value.right(piece.size() - tail.size()));
  return !tail.isEmpty() && tail.endsWith(piece);
}

}  // namespace

bool applyThinkingPiece(QList<MessageContent>& parts, const QString& piece) {
  if (visibleLength(piece) >= 10 && thinkingEndsWith(parts, piece)) {
    logLine(QStringLiteral("⚠️ [ChatViewModel] Duplicate thinking chunk detected, skipping"));
    return false;
  }
  if (!parts.isEmpty() && parts.last().kind == Kind::thinking)
    parts.last().value += piece;
  else
    parts.append(MessageContent::thinking(piece));
  return true;
}

bool applyTextPiece(QList<MessageContent>& parts, const QString& piece, int* newPartIndex) {
  qsizetype lastSearch = -1;
  for (qsizetype i = parts.size() - 1; i >= 0; --i)
    if (parts.at(i).kind == Kind::search) {
      lastSearch = i;
      break;
    }
  const qsizetype length = piece.size();
  if (lastSearch < 0) {
    if (!parts.isEmpty() && parts.last().kind == Kind::text) {
      QString& text = parts.last().value;
      const qsizetype before = text.size();
      text += piece;
      return before % 300 < length;
    }
    parts.append(MessageContent::text(piece));
    return true;
  }
  for (qsizetype i = lastSearch + 1; i < parts.size(); ++i) {
    if (parts.at(i).kind != Kind::text) continue;
    QString& text = parts[i].value;
    const qsizetype before = text.size();
    text += piece;
    return before % 500 < length;
  }
  parts.append(MessageContent::text(piece));
  if (newPartIndex) *newPartIndex = static_cast<int>(parts.size() - 1);
  return true;
}

namespace {

// The prefix function of `pattern` (Knuth, Morris, Pratt): for each prefix,
// the length of its longest proper border.
QList<qsizetype> prefixFunction(QStringView pattern) {
  QList<qsizetype> pi(pattern.size(), 0);
  for (qsizetype i = 1; i < pattern.size(); ++i) {
    qsizetype k = pi[i - 1];
    while (k > 0 && pattern.at(i) != pattern.at(k)) k = pi[k - 1];
    if (pattern.at(i) == pattern.at(k)) ++k;
    pi[i] = k;
  }
  return pi;
}

}  // namespace

qsizetype findLinear(QStringView text, QStringView pattern, qsizetype from) {
  if (pattern.isEmpty()) return from <= text.size() ? from : -1;
  if (from < 0 || text.size() - from < pattern.size()) return -1;
  const QList<qsizetype> pi = prefixFunction(pattern);
  qsizetype k = 0;
  for (qsizetype i = from; i < text.size(); ++i) {
    while (k > 0 && text.at(i) != pattern.at(k)) k = pi[k - 1];
    if (text.at(i) == pattern.at(k)) ++k;
    if (k == pattern.size()) return i - k + 1;
  }
  return -1;
}

qsizetype longestOverlap(QStringView text, QStringView piece) {
  if (text.isEmpty() || piece.isEmpty()) return 0;
  // Only the last |piece| characters of the text can take part.
  const QStringView tail = text.right(std::min(text.size(), piece.size()));
  const QList<qsizetype> pi = prefixFunction(piece);
  qsizetype k = 0;
  for (qsizetype i = 0; i < tail.size(); ++i) {
    while (k > 0 && (k == piece.size() || tail.at(i) != piece.at(k))) k = pi[k - 1];
    if (k < piece.size() && tail.at(i) == piece.at(k)) ++k;
  }
  return k;
}

std::optional<QString> ReplayMatcher::newPart(const QString& piece, int minLength) {
  if (piece.isEmpty()) return std::nullopt;
  // A piece shorter than the duplicate threshold is never taken for a replay:
  // "Ит" after "Итог: да." is the start of new text, as is "##" before a heading.
  if (visibleLength(piece) < minLength) return piece;
  const QStringView rest = QStringView(shown_).mid(cursor_);
  // The replay runs along what was shown.
  if (rest.startsWith(piece)) {
    cursor_ += piece.size();
    return std::nullopt;
  }
  // It reaches the end of what was shown and goes on with new text.
  if (!rest.isEmpty() && QStringView(piece).startsWith(rest)) {
    cursor_ = shown_.size();
    return piece.mid(rest.size());
  }
  // A replay that started elsewhere than where the cursor stands.
  qsizetype at = findLinear(shown_, piece, cursor_);
  if (at < 0) at = findLinear(QStringView(shown_).left(std::min(shown_.size(), cursor_ + piece.size() - 1)), piece, 0);
  if (at >= 0) {
    cursor_ = at + piece.size();
    return std::nullopt;
  }
  // Its last replayed stretch and new text in one piece: keep what follows a
  // long enough overlap with the end of what was shown.
  constexpr qsizetype leastOverlap = 10;
  const qsizetype overlap = longestOverlap(shown_, QStringView(piece).left(piece.size() - 1));
  if (overlap >= leastOverlap) {
    cursor_ = shown_.size();
    return piece.mid(overlap);
  }
  return piece;
}

}  // namespace zorva::streaming
