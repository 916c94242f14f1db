/*
 * Turns a run of text blocks into styled pieces with known positions and writes them into a
 * QTextDocument, one paragraph per piece. Pieces are built first, each placed from the length of
 * the one before, and can then be compared with an earlier list to find where the text stops
 * matching. Writing goes through one pair of functions, so a full fill and a partial write give a
 * run the same formats. Positions count one character for each paragraph break, and the writers
 * return their counts by the same rule.
 */
#include "content/TextPieces.h"

#include <algorithm>
#include <utility>

namespace zorva::content {

namespace {

QColor withAlpha(QColor c, double alpha) {
  // Scales the alpha the colour already has: 0.5 scaled by 0.8 becomes 0.4.
  c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
  return c;
}

// Compares exactly what paragraphFormat reads, plus the font size and weight that go into the run
// formats. If one of these differs, text already written can't stay, even when its characters are
// equal.
bool sameShape(const TextPiece& a, const TextPiece& b) {
  const TextFragment &x = a.fragment, &y = b.fragment;
  return a.gap == b.gap && x.fontSize == y.fontSize && x.fontWeight == y.fontWeight && x.lineSpacing == y.lineSpacing &&
         x.headIndent == y.headIndent && x.firstLineHeadIndent == y.firstLineHeadIndent;
}

bool sameText(const QString& a, const QString& b) {
  // Text kept from the last styling shares its data.
  return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

bool sameRun(const InlineRun& a, const InlineRun& b) { return a.style == b.style && sameText(a.text, b.text); }

}  // namespace

QTextCharFormat runFormat(RunStyle style, double size, int weight, const QColor& color, const ContentColors& colors) {
  switch (style) {
    case RunStyle::plain: return charFormat(makeFont(bodyFontFamily(), size, weight), color);
    // Bold never makes text lighter: a run in a block of weight 800 stays at 800.
    case RunStyle::bold: return charFormat(makeFont(bodyFontFamily(), size, std::max(weight, 700)), color);
    case RunStyle::italic: return charFormat(makeFont(bodyFontFamily(), size, weight, true), color);
    case RunStyle::code:
    case RunStyle::formulaSource: {
      // Code ignores the weight and colour passed in. It is one size smaller than the text but not
      // below 11, so 15 gives 14 and 10 gives 11.
      QTextCharFormat f = charFormat(makeFont(monoFontFamily(), std::max(11.0, size - 1), 400), colors.inlineCodeText);
      f.setBackground(colors.codeBackground);
      return f;
    }
    case RunStyle::marker: return charFormat(makeFont(bodyFontFamily(), size, 400), withAlpha(colors.text, 0.8));
    case RunStyle::numberMarker: return charFormat(makeFont(bodyFontFamily(), size, 500), withAlpha(colors.text, 0.8));
  }
  return {};
}

// `pieces` must already hold the `from` pieces before this point, since each new one reads its
// predecessor at i - 1. Only the run's last block gets `style`; the others are styled without it.
void buildPieces(const QList<Block>& run, qsizetype from, bool streaming, GrowingInlineStyle* style, QList<TextPiece>& pieces) {
  for (qsizetype i = from; i < run.size(); ++i) {
    TextPiece p;
    p.block = run.at(i);
    p.fragment = buildFragment(p.block, streaming, i == run.size() - 1 ? style : nullptr);
    p.gap = i > 0 ? gapBefore(&run.at(i - 1), p.block) : 0;
    // The extra 1 is the paragraph break: after a piece at 0 of length 5, the next starts at 6.
    p.start = i > 0 ? pieces.at(i - 1).start + pieces.at(i - 1).length + 1 : 0;
    // Counts the styled runs, not the block's content, because the runs are what gets written.
    for (const InlineRun& r : std::as_const(p.fragment.runs)) p.length += r.text.size();
    pieces.append(std::move(p));
  }
}

QTextBlockFormat paragraphFormat(const TextPiece& piece) {
  QTextBlockFormat paragraph;
  paragraph.setLineHeight(piece.fragment.lineSpacing, QTextBlockFormat::LineDistanceHeight);
  paragraph.setLeftMargin(piece.fragment.headIndent);
  // The text indent is relative to the left margin: a head indent of 20 and a first line at 0 give
  // -20, a hanging first line.
  paragraph.setTextIndent(piece.fragment.firstLineHeadIndent - piece.fragment.headIndent);
  paragraph.setTopMargin(piece.gap);
  return paragraph;
}

bool sameBlock(const Block& a, const Block& b) {
  return a.kind == b.kind && a.level == b.level && a.number == b.number && sameText(a.content, b.content);
}

FirstChange firstChange(const QList<TextPiece>& now, const QList<TextPiece>& before, qsizetype from) {
  const auto sameRuns = [](const TextPiece& a, const TextPiece& b) {
    return a.fragment.runs.size() == b.fragment.runs.size() &&
           std::equal(a.fragment.runs.begin(), a.fragment.runs.end(), b.fragment.runs.begin(), sameRun);
  };
  FirstChange c;
  qsizetype d = from;
  const qsizetype common = std::min(now.size(), before.size());
  while (d < common && sameShape(now.at(d), before.at(d)) && sameRuns(now.at(d), before.at(d))) ++d;
  c.piece = d;
  // False also when one list ended first; the caller tells that from no change by comparing
  // `piece` with both sizes.
  c.shapeStands = d < common && sameShape(now.at(d), before.at(d));
  if (!c.shapeStands) return c;
  const QList<InlineRun>& a = now.at(d).fragment.runs;
  const QList<InlineRun>& b = before.at(d).fragment.runs;
  // Example: a piece starts at 6, its first run "ab" stands, and the next goes from "cdxy" to
  // "cdef" in one style. `at` moves to 8, then by the common "cd" to 10.
  c.at = now.at(d).start;
  const qsizetype commonRuns = std::min(a.size(), b.size());
  while (c.run < commonRuns && sameRun(a.at(c.run), b.at(c.run))) c.at += a.at(c.run++).text.size();
  // A run whose style changed keeps nothing, as its equal characters would still have the old
  // format.
  if (c.run < commonRuns && a.at(c.run).style == b.at(c.run).style)
    c.sameInRun = commonPrefixLength(a.at(c.run).text, b.at(c.run).text);
  c.at += c.sameInRun;
  return c;
}

namespace {

// A line break inside a block stays inside its paragraph.
QString inParagraph(QString text) {
  // Replaced one for one, so the text keeps the length that the positions were computed from. A
  // plain line feed would make insertText start a new paragraph.
  for (QChar& c : text)
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
  return text;
}

}  // namespace

qsizetype writeRuns(QTextCursor& cursor, const TextPiece& piece, qsizetype fromRun, qsizetype skip, const ContentColors& colors) {
  qsizetype written = 0;
  const TextFragment& f = piece.fragment;
  for (qsizetype j = fromRun; j < f.runs.size(); ++j) {
    const InlineRun& run = f.runs.at(j);
    // `skip` applies to the first run written only; later runs go in whole.
    const QString text = j == fromRun ? run.text.mid(skip) : run.text;
    if (text.isEmpty()) continue;
    cursor.insertText(inParagraph(text), runFormat(run.style, f.fontSize, f.fontWeight, colors.text, colors));
    written += text.size();
  }
  return written;
}

qsizetype writePieces(QTextCursor& cursor, const QList<TextPiece>& pieces, qsizetype from, const ContentColors& colors) {
  qsizetype written = 0;
  for (qsizetype i = from; i < pieces.size(); ++i) {
    // The break comes before the text, so the cursor must stand at the end of the preceding
    // paragraph. The empty character format keeps the new paragraph from taking over that of the
    // last run.
    cursor.insertBlock(paragraphFormat(pieces.at(i)), QTextCharFormat());
    written += 1 + writeRuns(cursor, pieces.at(i), 0, 0, colors);
  }
  return written;
}

QTextBlockFormat continuationFormat(QTextBlockFormat format) {
  // Zero is measured from the left margin, which stays, so the line starts where wrapped lines do.
  format.setTextIndent(0);
  format.setTopMargin(0);
  format.setProperty(continuationProperty, true);
  return format;
}

void keepParagraphFormat(QTextCursor& cursor, qsizetype at, const TextPiece& piece) {
  cursor.setPosition(int(at));
  cursor.setBlockFormat(paragraphFormat(piece));
  cursor.setBlockCharFormat(QTextCharFormat());
}

void fillPieces(QTextDocument& document, const QList<TextPiece>& pieces, const ContentColors& colors) {
  resetDocument(document);
  if (pieces.isEmpty()) return;
  QTextCursor cursor(&document);
  // One edit: the document (and the text item showing it) lays out once
  // when it is filled, not again after every run.
  cursor.beginEditBlock();
  // An empty document already has one paragraph. The first piece takes it over, and inserting
  // starts at piece 1; otherwise a blank paragraph would stay on top.
  cursor.setBlockFormat(paragraphFormat(pieces.first()));
  writeRuns(cursor, pieces.first(), 0, 0, colors);
  writePieces(cursor, pieces, 1, colors);
  endFill(cursor);
}

}  // namespace zorva::content
