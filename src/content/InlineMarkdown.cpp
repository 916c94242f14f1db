#include "content/InlineMarkdown.h"

#include "content/Blocks.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QRegularExpression>

#include <optional>
#include <vector>

namespace zorva::content {

namespace {

// Index of the next occurrence of a marker at or after each position, so
// the span scan never searches the same stretch twice.
std::vector<qsizetype> nextIndex(QStringView text, auto&& isHere) {
  std::vector<qsizetype> next(text.size() + 2, -1);
  for (qsizetype i = text.size() - 1; i >= 0; --i) next[i] = isHere(i) ? i : next[i + 1];
  return next;
}

}  // namespace

QList<InlineRun> parseInlineMarkdown(QStringView text) {
  const qsizetype n = text.size();
  const auto star = [&](qsizetype i) { return text[i] == u'*'; };
  const auto nextDouble = nextIndex(text, [&](qsizetype i) { return star(i) && i + 1 < n && star(i + 1); });
  const auto nextStar = nextIndex(text, star);
  const auto nextTick = nextIndex(text, [&](qsizetype i) { return text[i] == u'`'; });
  const auto nextNewline = nextIndex(text, [&](qsizetype i) { return text[i] == u'\n'; });

  QList<InlineRun> runs;
  qsizetype plainFrom = 0;
  auto take = [&](qsizetype start, qsizetype end, qsizetype innerStart, qsizetype innerEnd, RunStyle style) {
    if (start > plainFrom) runs.append({text.mid(plainFrom, start - plainFrom).toString(), RunStyle::plain});
    runs.append({text.mid(innerStart, innerEnd - innerStart).toString(), style});
    plainFrom = end;
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c == u'*') {
      // Bold: the nearest "**" at least one character on, on the same line.
      if (i + 1 < n && text[i + 1] == u'*' && i + 3 < n) {
        const qsizetype close = nextDouble[i + 3];
        const qsizetype nl = nextNewline[i + 2];
        if (close >= 0 && (nl < 0 || nl >= close)) {
          take(i, close + 2, i + 2, close, RunStyle::bold);
          i = close + 2;
          continue;
        }
      }
      // Italic: a single star not after a star, text without stars, a star not before a star.
      if ((i == 0 || text[i - 1] != u'*') && i + 1 < n && text[i + 1] != u'*') {
        const qsizetype close = nextStar[i + 1];
        if (close >= 0 && (close + 1 >= n || text[close + 1] != u'*')) {
          take(i, close + 1, i + 1, close, RunStyle::italic);
          i = close + 1;
          continue;
        }
      }
    } else if (c == u'`' && i + 1 < n && text[i + 1] != u'`') {
      const qsizetype close = nextTick[i + 1];
      if (close >= 0) {
        take(i, close + 1, i + 1, close, RunStyle::code);
        i = close + 1;
        continue;
      }
    }
    ++i;
  }
  if (plainFrom < n) runs.append({text.mid(plainFrom).toString(), RunStyle::plain});
  return runs;
}

QString stripUnclosedMarkers(const QString& input) {
  QString text = input;
  qsizetype doubles = 0;
  for (qsizetype i = text.indexOf(QStringLiteral("**")); i >= 0; i = text.indexOf(QStringLiteral("**"), i + 2)) ++doubles;
  if (doubles % 2 == 1) text.remove(text.lastIndexOf(QStringLiteral("**")), 2);
  if (text.count(u'`') % 2 == 1) text.remove(text.lastIndexOf(u'`'), 1);
  // Single stars: count those that are not part of a "**" pair (pairs taken
  // left to right) and drop the last such star when the count is odd.
  qsizetype singles = 0, lastSingle = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'*') continue;
    if (i + 1 < text.size() && text[i + 1] == u'*') {
      ++i;
      continue;
    }
    ++singles;
    lastSingle = i;
  }
  if (singles % 2 == 1) text.remove(lastSingle, 1);
  return text;
}

QList<TextPart> parseInlineLatex(QStringView text) {
  QList<TextPart> parts;
  QString plain, formula;
  bool inFormula = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'$' && i + 1 < text.size() && text[i + 1] == u'$') {
      plain += QStringLiteral("$$");
      ++i;
      continue;
    }
    if (c == u'$') {
      if (!inFormula) {
        if (!plain.isEmpty()) parts.append({std::exchange(plain, {}), false});
        inFormula = true;
      } else if (formula.isEmpty()) {
        inFormula = false;
      } else {
        if (!plain.isEmpty()) parts.append({std::exchange(plain, {}), false});
        parts.append({std::exchange(formula, {}), true});
        inFormula = false;
      }
      continue;
    }
    if (inFormula)
      formula += c;
    else
      plain += c;
  }
  if (inFormula && !formula.isEmpty()) plain += u'$' + formula;
  if (!plain.isEmpty()) parts.append({plain, false});
  return parts;
}

bool hasInlineLatex(QStringView text) {
  if (!text.contains(u'$')) return false;
  for (const TextPart& p : parseInlineLatex(text))
    if (p.isLatex) return true;
  return false;
}

bool isSpecialBlock(const Block& block) {
  if (block.kind == Block::Kind::paragraph) return hasInlineLatex(block.content);
  return !block.isText();
}

HeaderStyle headerStyle(int level) {
  switch (level) {
    case 1: return {20, 700, 12, 4};
    case 2: return {17, 600, 10, 4};
    case 3: return {15, 600, 8, 3};
    default: return {14, 500, 6, 2};
  }
}

namespace {

struct FontSizeCache {
  QMutex mutex;
  std::optional<double> size;
};

FontSizeCache& fontSizeCache() {
  static FontSizeCache cache;
  return cache;
}

QList<InlineRun> styledContent(const QString& content, bool streaming) {
  return parseInlineMarkdown(streaming ? stripUnclosedMarkers(content) : content);
}

}  // namespace

double chatFontSize() {
  FontSizeCache& cache = fontSizeCache();
  QMutexLocker lock(&cache.mutex);
  if (!cache.size) {
    const std::optional<double> stored = UserDefaults::standard().number(QStringLiteral("chatFontSize"));
    cache.size = (stored && *stored > 0) ? *stored : 13.0;
  }
  return *cache.size;
}

void resetChatFontSizeForTests() {
  QMutexLocker lock(&fontSizeCache().mutex);
  fontSizeCache().size.reset();
}

TextFragment buildFragment(const Block& block, bool streaming) {
  TextFragment f;
  f.fontSize = chatFontSize();
  switch (block.kind) {
    case Block::Kind::header: {
      const HeaderStyle h = headerStyle(block.level);
      f.fontSize = h.fontSize;
      f.fontWeight = h.fontWeight;
      f.lineSpacing = 4;
      f.spacingBefore = h.spacingBefore;
      f.spacingAfter = h.spacingAfter;
      f.runs = styledContent(block.content, streaming);
      break;
    }
    case Block::Kind::listItem: {
      f.spacingAfter = 8;
      const bool emoji = startsWithPresentationEmoji(block.content);
      f.headIndent = emoji ? 6 : 28;
      f.firstLineHeadIndent = 6;
      f.runs = styledContent(block.content, streaming);
      // The first line already starts at the indent: the prefix keeps only its bullet.
      f.runs.prepend({emoji ? QStringLiteral("  ") : QStringLiteral("  •  "), RunStyle::marker});
      break;
    }
    case Block::Kind::numberedListItem:
      f.spacingAfter = 8;
      f.headIndent = 32;
      f.firstLineHeadIndent = 4;
      f.runs = styledContent(block.content, streaming);
      f.runs.prepend({QStringLiteral(" %1. ").arg(block.number), RunStyle::numberMarker});
      break;
    case Block::Kind::paragraph:
      if (hasInlineLatex(block.content)) {
        // Formulas are typeset elsewhere; until then they show as written.
        for (const TextPart& part : parseInlineLatex(block.content)) {
          if (part.isLatex)
            f.runs.append({u'$' + part.content + u'$', RunStyle::formulaSource});
          else
            f.runs.append(styledContent(part.content, streaming));
        }
      } else {
        f.runs = styledContent(block.content, streaming);
      }
      break;
    default:
      f.runs.clear();
      break;
  }
  return f;
}

double gapBefore(const Block* previous, const Block& block) {
  if (!previous || isSpecialBlock(*previous) || isSpecialBlock(block)) return 0;
  double gap = 0;
  switch (previous->kind) {
    case Block::Kind::header: gap = headerStyle(previous->level).spacingAfter; break;
    case Block::Kind::listItem:
    case Block::Kind::numberedListItem: gap = 8; break;
    default: gap = 12; break;
  }
  if (block.kind == Block::Kind::header) gap += headerStyle(block.level).spacingBefore;
  return gap;
}

QString cleanTableCellLatex(const QString& input) {
  static const QRegularExpression dollar(QStringLiteral(R"((?<!\S)\$([^$]+)\$(?!\S))"));
  static const QRegularExpression textCommand(QStringLiteral(R"(\\text\{([^}]*)\})"));
  QString text = input;
  text.remove(QStringLiteral("$$"));
  text.replace(dollar, QStringLiteral("\\1"));
  text.replace(QStringLiteral("\\,"), QStringLiteral(" "));
  text.replace(textCommand, QStringLiteral("\\1"));
  text.replace(QStringLiteral("\\$"), QStringLiteral("$"));
  text.replace(QStringLiteral("\\%"), QStringLiteral("%"));
  text.replace(QStringLiteral("\\&"), QStringLiteral("&"));
  text.replace(QStringLiteral("\\_"), QStringLiteral("_"));
  while (text.contains(QStringLiteral("  "))) text.replace(QStringLiteral("  "), QStringLiteral(" "));
  qsizetype b = 0, e = text.size();
  while (b < e && (text[b] == u' ' || text[b] == u'\t')) ++b;
  while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t')) --e;
  return text.mid(b, e - b);
}

}  // namespace zorva::content
