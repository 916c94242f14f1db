#include "content/InlineMarkdown.h"

#include "content/Blocks.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include <optional>
#include <vector>

namespace zorva::content {

namespace {

using ScanPoint = GrowingInlineStyle::ScanPoint;

// Index of the next occurrence of a marker at or after each position from
// `base` on, so the span scan never searches the same stretch twice.
class NextIndex {
 public:
  NextIndex(QStringView text, qsizetype base, auto&& isHere) : base_(base), next_(size_t(text.size() - base + 2), -1) {
    for (qsizetype i = text.size() - 1; i >= base; --i) next_[size_t(i - base)] = isHere(i) ? i : next_[size_t(i - base + 1)];
  }
  qsizetype operator[](qsizetype i) const { return next_[size_t(i - base_)]; }

 private:
  qsizetype base_;
  std::vector<qsizetype> next_;
};

// The span scan from a point, its runs appended to `runs`. With `points`,
// the points it can go on from are appended too: after every span that no
// later text can change, and at the first decision that later text could
// still change (a marker whose close may yet come, a close that a following
// star would undo); after that one, none.
void scanInline(QStringView text, const ScanPoint& from, QList<InlineRun>& runs, QList<ScanPoint>* points) {
  const qsizetype n = text.size();
  const qsizetype base = from.at;
  const auto star = [&](qsizetype i) { return text[i] == u'*'; };
  const NextIndex nextDouble(text, base, [&](qsizetype i) { return star(i) && i + 1 < n && star(i + 1); });
  const NextIndex nextStar(text, base, star);
  const NextIndex nextTick(text, base, [&](qsizetype i) { return text[i] == u'`'; });
  const NextIndex nextNewline(text, base, [&](qsizetype i) { return text[i] == u'\n'; });

  qsizetype plainFrom = from.plainFrom;
  qsizetype reach = from.reach;
  bool standing = points != nullptr;  // no decision so far waits on later text
  const auto take = [&](qsizetype start, qsizetype end, qsizetype innerStart, qsizetype innerEnd, RunStyle style) {
    if (start > plainFrom) runs.append({text.mid(plainFrom, start - plainFrom).toString(), RunStyle::plain});
    runs.append({text.mid(innerStart, innerEnd - innerStart).toString(), style});
    plainFrom = end;
  };
  // The decision at `at` was made on the text up to `upTo`.
  const auto decided = [&](qsizetype upTo) { reach = std::max(reach, upTo); };
  const auto waits = [&](qsizetype at) {
    if (!standing) return;
    points->append({runs.size(), at, plainFrom, reach});
    standing = false;
  };
  const auto afterSpan = [&] {
    if (standing) points->append({runs.size(), plainFrom, plainFrom, reach});
  };

  qsizetype i = from.at;
  while (i < n) {
    const QChar c = text[i];
    if (c == u'*') {
      // Whether a star opens a bold span, an italic one or none is read from
      // the character after it too: a point past it depends on that one.
      if (i + 1 < n) decided(i + 2);
      if (i + 1 < n && text[i + 1] == u'*') {
        // Bold: the nearest "**" at least one character on, on the same line.
        if (i + 3 < n) {
          const qsizetype close = nextDouble[i + 3];
          const qsizetype nl = nextNewline[i + 2];
          if (close >= 0 && (nl < 0 || nl >= close)) {
            decided(close + 2);
            take(i, close + 2, i + 2, close, RunStyle::bold);
            i = close + 2;
            afterSpan();
            continue;
          }
          // A line break before any close: no later text can close it.
          if (nl >= 0)
            decided(nl + 1);
          else
            waits(i);
        } else {
          waits(i);
        }
        // A star before a star starts no italic.
        ++i;
        continue;
      }
      // Italic: a single star not after a star, text without stars, a star not before a star.
      if (i > 0 && text[i - 1] == u'*') {
        ++i;
        continue;
      }
      const qsizetype close = i + 1 < n ? nextStar[i + 1] : -1;
      if (close < 0) {
        waits(i);
      } else if (close + 1 >= n) {
        // A star coming next would undo it.
        waits(i);
        take(i, close + 1, i + 1, close, RunStyle::italic);
        i = close + 1;
        continue;
      } else {
        decided(close + 2);
        if (text[close + 1] != u'*') {
          take(i, close + 1, i + 1, close, RunStyle::italic);
          i = close + 1;
          afterSpan();
          continue;
        }
      }
    } else if (c == u'`') {
      if (i + 1 >= n) {
        waits(i);
      } else if (text[i + 1] != u'`') {
        const qsizetype close = nextTick[i + 1];
        if (close >= 0) {
          decided(close + 1);
          take(i, close + 1, i + 1, close, RunStyle::code);
          i = close + 1;
          afterSpan();
          continue;
        }
        waits(i);
      } else {
        decided(i + 2);
      }
    }
    ++i;
  }
  if (plainFrom < n) runs.append({text.mid(plainFrom).toString(), RunStyle::plain});
}

}  // namespace

QList<InlineRun> parseInlineMarkdown(QStringView text) {
  QList<InlineRun> runs;
  scanInline(text, {}, runs, nullptr);
  return runs;
}

qsizetype commonPrefixLength(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  if (a.data() == b.data()) return n;
  // Whole stretches compared at once first: the texts are long and mostly the same.
  constexpr qsizetype stretch = 512;
  qsizetype at = 0;
  while (at + stretch <= n && std::memcmp(a.data() + at, b.data() + at, stretch * sizeof(QChar)) == 0) at += stretch;
  while (at < n && a[at] == b[at]) ++at;
  return at;
}

const QList<InlineRun>& GrowingInlineStyle::update(const QString& content, bool streaming) {
  const QString text = streaming ? stripUnclosedMarkers(content) : content;
  const qsizetype same = commonPrefixLength(text, styled_);
  // The last point whose decisions the new text does not touch.
  const auto after = std::partition_point(points_.begin(), points_.end(), [same](const ScanPoint& p) {
    return std::max(p.at, p.reach) <= same;
  });
  const ScanPoint from = *(after - 1);
  points_.erase(after, points_.end());
  runs_.resize(from.runCount);
  kept_ = from.runCount;
  scanInline(text, from, runs_, &points_);
  styled_ = text;
  return runs_;
}

void GrowingInlineStyle::reset() {
  styled_.clear();
  runs_.clear();
  points_ = {ScanPoint{}};
  kept_ = 0;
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
  for (qsizetype i = text.indexOf(u'*'); i >= 0; i = text.indexOf(u'*', i + 1)) {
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

void groupSegmentsFrom(const QList<Block>& blocks, qsizetype from, QList<Segment>& segments) {
  for (qsizetype i = from; i < blocks.size(); ++i) {
    const bool text = !isSpecialBlock(blocks.at(i));
    if (text && !segments.isEmpty() && segments.last().text && segments.last().end() == i)
      ++segments.last().count;
    else
      segments.append({i, 1, text});
  }
}

QList<Segment> groupSegments(const QList<Block>& blocks) {
  QList<Segment> segments;
  groupSegmentsFrom(blocks, 0, segments);
  return segments;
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

QList<InlineRun> styledContent(const QString& content, bool streaming, GrowingInlineStyle* style = nullptr) {
  if (style) return style->update(content, streaming);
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

TextFragment buildFragment(const Block& block, bool streaming, GrowingInlineStyle* style) {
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
      f.runs = styledContent(block.content, streaming, style);
      break;
    }
    case Block::Kind::listItem: {
      f.spacingAfter = 8;
      const bool emoji = startsWithPresentationEmoji(block.content);
      f.headIndent = emoji ? 6 : 28;
      f.firstLineHeadIndent = 6;
      f.runs = styledContent(block.content, streaming, style);
      // The first line already starts at the indent: the prefix keeps only its bullet.
      f.runs.prepend({emoji ? QStringLiteral("  ") : QStringLiteral("  •  "), RunStyle::marker});
      break;
    }
    case Block::Kind::numberedListItem:
      f.spacingAfter = 8;
      f.headIndent = 32;
      f.firstLineHeadIndent = 4;
      f.runs = styledContent(block.content, streaming, style);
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
        f.runs = styledContent(block.content, streaming, style);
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
