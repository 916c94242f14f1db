/*
 * Turns streamed assistant text into a checklist. parse() cuts each piece into lines, parseLine()
 * uses the section flag and the line's marker to decide whether it is a step, and addItem() cleans
 * and filters the text, then appends an item or completes the one already there. Items, their text
 * index and the section flag last between calls until reset(). A listener hears of each change as
 * it is made; the returned list gives the same changes afterwards.
 */
#include "agentviewmodel/AgentPlan.h"

#include <QTextBoundaryFinder>

namespace zorva {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Spaces and tabs off both ends; line breaks (a lone "\r") stay.
QString trimBlanks(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isBlank(text.at(start))) ++start;
  while (end > start && isBlank(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

// User-perceived characters, counted no further than `limit` (a long line
// costs no more than its first few hundred characters).
qsizetype characterCount(const QString& text, qsizetype limit) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  // The count may go one past `limit`, which tells "too long" from "exactly at the limit": a
  // 500-character line with limit 200 gives 201.
  while (count <= limit && finder.toNextBoundary() != -1)
    if (finder.position() > 0) ++count;
  return count;
}

// Where the digits and the "." or ")" after them end at the start of `line`,
// or -1 when the line does not begin that way.
qsizetype numberMarkerEnd(const QString& line) {
  qsizetype i = 0;
  while (i < line.size() && line.at(i).isDigit()) ++i;
  if (i == 0 || i >= line.size()) return -1;
  if (line.at(i) != QLatin1Char('.') && line.at(i) != QLatin1Char(')')) return -1;
  // For "12. Build" the digits end at 2 and the result is 3, the index just after the dot.
  return i + 1;
}

bool startsAsListItem(const QString& line) {
  return line.startsWith(QLatin1Char('-')) || line.startsWith(QStringLiteral("•")) ||
         line.startsWith(QStringLiteral("✅")) || line.startsWith(QStringLiteral("☑")) || numberMarkerEnd(line) >= 0;
}

// The words with a colon count anywhere in the line, the "##" forms only at its start.
bool opensSection(const QString& line) {
  const QString lower = line.toLower();
  return lower.contains(QStringLiteral("план:")) || lower.contains(QLatin1String("plan:")) ||
         lower.startsWith(QStringLiteral("## план")) || lower.startsWith(QLatin1String("## plan"));
}

// From the first letter or digit on, blanks trimmed; empty when there is none.
QString fromFirstLetterOrDigit(const QString& line) {
  const QList<uint> codePoints = line.toUcs4();
  qsizetype offset = 0;
  for (uint cp : codePoints) {
    if (QChar::isLetter(cp) || QChar::isDigit(cp)) return trimBlanks(line.mid(offset));
    // QString is indexed in UTF-16 units, so a code point beyond U+FFFF advances the offset by
    // two. In "✅ Done" the mark and the space count one each, and the cut is at 2.
    offset += QChar::requiresSurrogates(cp) ? 2 : 1;
  }
  return {};
}

}  // namespace

QList<AgentPlan::Change> AgentPlan::parse(const QString& text, Listener* listener) {
  QList<Change> changes;
  for (const QString& piece : text.split(QLatin1Char('\n')))
    if (auto change = parseLine(piece, listener)) changes.append(*change);
  return changes;
}

std::optional<AgentPlan::Change> AgentPlan::parseLine(const QString& rawLine, Listener* listener) {
  const QString line = trimBlanks(rawLine);
  if (opensSection(line)) {
    planSectionDetected_ = true;
    return std::nullopt;
  }
  // Empty lines are skipped without closing the section, so a list may have gaps.
  if (!planSectionDetected_ || line.isEmpty()) return std::nullopt;
  if (!startsAsListItem(line)) {
    planSectionDetected_ = false;
    return std::nullopt;
  }

  // The checkbox forms must be tested before the plain "- " below, which would keep "[ ] " as part
  // of the text.
  if (line.startsWith(QLatin1String("- [ ] "))) return addItem(line.mid(6), false, listener);
  if (line.startsWith(QLatin1String("- [x] ")) || line.startsWith(QLatin1String("- [X] ")))
    return addItem(line.mid(6), true, listener);
  if (const qsizetype marker = numberMarkerEnd(line); marker >= 0 && marker < line.size() && line.at(marker).isSpace()) {
    qsizetype restStart = marker;
    while (restStart < line.size() && line.at(restStart).isSpace()) ++restStart;
    const QString rest = line.mid(restStart);
    if (characterCount(rest, 4) < 4) return std::nullopt;
    return addItem(rest, false, listener);
  }
  if (line.startsWith(QStringLiteral("✅")) || line.startsWith(QStringLiteral("☑")))
    return addItem(fromFirstLetterOrDigit(line), true, listener);
  if (line.startsWith(QLatin1String("- ")) || line.startsWith(QStringLiteral("• "))) return addItem(line.mid(2), false, listener);
  return std::nullopt;
}

std::optional<AgentPlan::Change> AgentPlan::addItem(const QString& text, bool completed, Listener* listener) {
  // trimmed() also takes off a "\r" that trimBlanks() left at the end of the line.
  QString item = text.trimmed();
  item.remove(QLatin1String("**"));
  item.remove(QLatin1String("__"));
  item.remove(QLatin1Char('`'));
  if (item.isEmpty() || item.contains(QLatin1String("taskId")) || item.contains(QLatin1String("http")))
    return std::nullopt;
  const qsizetype length = characterCount(item, maxItemCharacters);
  if (length < 4 || length > maxItemCharacters) return std::nullopt;

  if (const auto found = rowOfText_.constFind(item); found != rowOfText_.constEnd()) {
    const int i = *found;
    // A repeated step matters only when it turns an open item into a done one; an open repeat of a
    // done item is ignored.
    if (!completed || items_[i].isCompleted) return std::nullopt;
    items_[i].isCompleted = true;
    if (listener) listener->completed(i);
    return Change{Change::Kind::completed, i};
  }
  const int row = int(items_.size());
  // The calls bracket the append because a Qt model must announce an insertion before its data
  // grows. Items are only added at the end until reset(), so the row stored for a text stays
  // right.
  if (listener) listener->aboutToAppend(row);
  items_.append(AgentPlanItem{QUuid::createUuid(), item, completed});
  rowOfText_.insert(item, row);
  if (listener) listener->appended();
  return Change{Change::Kind::appended, row};
}

void AgentPlan::reset() {
  items_.clear();
  rowOfText_.clear();
  planSectionDetected_ = false;
}

}  // namespace zorva
