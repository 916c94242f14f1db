#include "content/StyledDocument.h"

#include "content/InlineMarkdown.h"
#include "content/SyntaxHighlighter.h"
#include "designsystem/Palette.h"

#include <QFontMetricsF>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace zorva::content {

ContentColors ContentColors::forAppearance(const QColor& text, bool dark) {
  const auto palette = [dark](const char* name) {
    return design::resolvePaletteColor(QString::fromLatin1(name), dark).value_or(QColor(Qt::black));
  };
  return {text, palette("textSecondary"), palette("inlineCodeText"), palette("codeBlockBackground"),
          palette("textPrimary")};
}

QString bodyFontFamily() { return QStringLiteral("Inter"); }
QString monoFontFamily() { return QStringLiteral("JetBrains Mono"); }

QColor tokenColor(int token) {
  using syntaxhighlighter::Token;
  switch (static_cast<Token>(token)) {
    case Token::keyword: return QColor::fromRgbF(0.88f, 0.42f, 0.46f);
    case Token::string: return QColor::fromRgbF(0.6f, 0.76f, 0.47f);
    case Token::number: return QColor::fromRgbF(0.82f, 0.6f, 0.4f);
    case Token::comment: return QColor::fromRgbF(0.5f, 0.52f, 0.56f);
    case Token::type: return QColor::fromRgbF(0.38f, 0.69f, 0.94f);
    case Token::plain: break;
  }
  return {};
}

namespace {

QFont makeFont(const QString& family, double pixelSize, int weight, bool italic = false) {
  QFont f(family);
  f.setPixelSize(qRound(pixelSize));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(italic);
  return f;
}

QTextCharFormat charFormat(const QFont& font, const QColor& color) {
  QTextCharFormat f;
  f.setFont(font, QTextCharFormat::FontPropertiesAll);
  f.setForeground(color);
  return f;
}

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(c.alphaF() * alpha));
  return c;
}

void resetDocument(QTextDocument& document) {
  document.clear();
  document.setDocumentMargin(0);
  document.setUndoRedoEnabled(false);
}

// The format of one run of a text block (or table cell).
QTextCharFormat runFormat(RunStyle style, double size, int weight, const QColor& color, const ContentColors& colors) {
  switch (style) {
    case RunStyle::plain: return charFormat(makeFont(bodyFontFamily(), size, weight), color);
    case RunStyle::bold: return charFormat(makeFont(bodyFontFamily(), size, std::max(weight, 700)), color);
    case RunStyle::italic: return charFormat(makeFont(bodyFontFamily(), size, weight, true), color);
    case RunStyle::code:
    case RunStyle::formulaSource: {
      QTextCharFormat f = charFormat(makeFont(monoFontFamily(), std::max(11.0, size - 1), 400), colors.inlineCodeText);
      f.setBackground(colors.codeBackground);
      return f;
    }
    case RunStyle::marker: return charFormat(makeFont(bodyFontFamily(), size, 400), withAlpha(colors.text, 0.8));
    case RunStyle::numberMarker: return charFormat(makeFont(bodyFontFamily(), size, 500), withAlpha(colors.text, 0.8));
  }
  return {};
}

}  // namespace

void endFill(QTextCursor& cursor, qsizetype from) {
  QTextDocument* document = cursor.document();
  for (QTextBlock block = document->findBlock(int(from)); block.isValid(); block = block.next())
    if (block.layout() && !block.layout()->cacheEnabled()) block.layout()->setCacheEnabled(true);
  cursor.endEditBlock();
}

namespace {

using Piece = TextBlockFiller::Piece;

// The pieces of a run from `from` on, after the ones before it; the last
// block is styled through `style` when there is one.
void buildPieces(const QList<Block>& run, qsizetype from, bool streaming, GrowingInlineStyle* style, QList<Piece>& pieces) {
  for (qsizetype i = from; i < run.size(); ++i) {
    Piece p;
    p.block = run.at(i);
    p.fragment = buildFragment(p.block, streaming, i == run.size() - 1 ? style : nullptr);
    p.gap = i > 0 ? gapBefore(&run.at(i - 1), p.block) : 0;
    p.start = i > 0 ? pieces.at(i - 1).start + pieces.at(i - 1).length + 1 : 0;
    for (const InlineRun& r : std::as_const(p.fragment.runs)) p.length += r.text.size();
    pieces.append(std::move(p));
  }
}

QTextBlockFormat paragraphFormat(const Piece& piece) {
  QTextBlockFormat paragraph;
  paragraph.setLineHeight(piece.fragment.lineSpacing, QTextBlockFormat::LineDistanceHeight);
  paragraph.setLeftMargin(piece.fragment.headIndent);
  paragraph.setTextIndent(piece.fragment.firstLineHeadIndent - piece.fragment.headIndent);
  paragraph.setTopMargin(piece.gap);
  return paragraph;
}

bool sameShape(const Piece& a, const Piece& b) {
  const TextFragment &x = a.fragment, &y = b.fragment;
  return a.gap == b.gap && x.fontSize == y.fontSize && x.fontWeight == y.fontWeight && x.lineSpacing == y.lineSpacing &&
         x.headIndent == y.headIndent && x.firstLineHeadIndent == y.firstLineHeadIndent;
}

bool sameText(const QString& a, const QString& b) {
  // Text kept from the last styling shares its data.
  return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

bool sameRun(const InlineRun& a, const InlineRun& b) { return a.style == b.style && sameText(a.text, b.text); }

bool sameBlock(const Block& a, const Block& b) {
  return a.kind == b.kind && a.level == b.level && a.number == b.number && sameText(a.content, b.content);
}

// Where the pieces of a run first differ from those of the call before,
// from piece `from` on: the piece, whether its paragraph's shape stands, and
// if it does, the run and how much of it stand, and the place in the run's text.
struct FirstChange {
  qsizetype piece = 0;
  bool shapeStands = false;
  qsizetype run = 0;
  qsizetype sameInRun = 0;
  qsizetype at = 0;
};

FirstChange firstChange(const QList<Piece>& now, const QList<Piece>& before, qsizetype from) {
  const auto sameRuns = [](const Piece& a, const Piece& b) {
    return a.fragment.runs.size() == b.fragment.runs.size() &&
           std::equal(a.fragment.runs.begin(), a.fragment.runs.end(), b.fragment.runs.begin(), sameRun);
  };
  FirstChange c;
  qsizetype d = from;
  const qsizetype common = std::min(now.size(), before.size());
  while (d < common && sameShape(now.at(d), before.at(d)) && sameRuns(now.at(d), before.at(d))) ++d;
  c.piece = d;
  c.shapeStands = d < common && sameShape(now.at(d), before.at(d));
  if (!c.shapeStands) return c;
  const QList<InlineRun>& a = now.at(d).fragment.runs;
  const QList<InlineRun>& b = before.at(d).fragment.runs;
  c.at = now.at(d).start;
  const qsizetype commonRuns = std::min(a.size(), b.size());
  while (c.run < commonRuns && sameRun(a.at(c.run), b.at(c.run))) c.at += a.at(c.run++).text.size();
  if (c.run < commonRuns && a.at(c.run).style == b.at(c.run).style)
    c.sameInRun = commonPrefixLength(a.at(c.run).text, b.at(c.run).text);
  c.at += c.sameInRun;
  return c;
}

// A line break inside a block stays inside its paragraph.
QString inParagraph(QString text) {
  for (QChar& c : text)
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
  return text;
}

// Writes runs at the cursor; returns how many characters it wrote.
qsizetype writeRuns(QTextCursor& cursor, const Piece& piece, qsizetype fromRun, qsizetype skip, const ContentColors& colors) {
  qsizetype written = 0;
  const TextFragment& f = piece.fragment;
  for (qsizetype j = fromRun; j < f.runs.size(); ++j) {
    const InlineRun& run = f.runs.at(j);
    const QString text = j == fromRun ? run.text.mid(skip) : run.text;
    if (text.isEmpty()) continue;
    cursor.insertText(inParagraph(text), runFormat(run.style, f.fontSize, f.fontWeight, colors.text, colors));
    written += text.size();
  }
  return written;
}

// Each piece from `from` on as a paragraph of its own after the cursor's.
qsizetype writePieces(QTextCursor& cursor, const QList<Piece>& pieces, qsizetype from, const ContentColors& colors) {
  qsizetype written = 0;
  for (qsizetype i = from; i < pieces.size(); ++i) {
    cursor.insertBlock(paragraphFormat(pieces.at(i)), QTextCharFormat());
    written += 1 + writeRuns(cursor, pieces.at(i), 0, 0, colors);
  }
  return written;
}

// A long paragraph is held as several paragraphs of the document, cut where
// one of its lines starts, so that text appended at its end lays out again
// only its last piece (a paragraph is laid out whole on every change). A
// continuation starts where the line would anyway, at the indent of a
// wrapped line, with no space above: the text looks the same. It carries
// this mark so that copying joins it back without a line break.
constexpr int continuationProperty = QTextFormat::UserProperty + 27;
constexpr int cutLength = 1024;

QTextBlockFormat continuationFormat(QTextBlockFormat format) {
  format.setTextIndent(0);
  format.setTopMargin(0);
  format.setProperty(continuationProperty, true);
  return format;
}

// An edit that removed text from `at` on may have removed the paragraph
// there with it when that paragraph was empty (a "***" still hidden while
// streaming), leaving the format of a paragraph that followed: the
// paragraph at `at` gets its own piece's format back.
void keepParagraphFormat(QTextCursor& cursor, qsizetype at, const Piece& piece) {
  cursor.setPosition(int(at));
  cursor.setBlockFormat(paragraphFormat(piece));
  cursor.setBlockCharFormat(QTextCharFormat());
}

// The document holds the pieces and nothing else.
void fillPieces(QTextDocument& document, const QList<Piece>& pieces, const ContentColors& colors) {
  resetDocument(document);
  if (pieces.isEmpty()) return;
  QTextCursor cursor(&document);
  // One edit: the document (and the text item showing it) lays out once
  // when it is filled, not again after every run.
  cursor.beginEditBlock();
  cursor.setBlockFormat(paragraphFormat(pieces.first()));
  writeRuns(cursor, pieces.first(), 0, 0, colors);
  writePieces(cursor, pieces, 1, colors);
  endFill(cursor);
}

}  // namespace

void fillTextRun(QTextDocument& document, const QList<Block>& run, bool streaming, const ContentColors& colors) {
  QList<Piece> pieces;
  buildPieces(run, 0, streaming, nullptr, pieces);
  fillPieces(document, pieces, colors);
}

void fillTextBlock(QTextDocument& document, const Block& block, bool streaming, const ContentColors& colors) {
  fillTextRun(document, QList<Block>{block}, streaming, colors);
}

void TextBlockFiller::fill(QTextDocument& document, const QList<Block>& run, bool streaming, const ContentColors& colors) {
  const bool inPlace = document_ == &document && document.characterCount() == characterCount_ && colors == colors_;
  // The blocks that stand keep their pieces: only those from the first
  // block that differs are styled again (all of them when the stream ended).
  qsizetype k = 0;
  if (inPlace && streaming == streaming_)
    while (k < run.size() && k < pieces_.size() && sameBlock(run.at(k), pieces_.at(k).block)) ++k;
  QList<Piece> pieces = pieces_.mid(0, k);
  buildPieces(run, k, streaming, &style_, pieces);

  editWritten_ = 0;
  if (!inPlace) {
    fillPieces(document, pieces, colors);
    cuts_.clear();
    editStart_ = 0;
    editWritten_ = document.characterCount() - 1;
    cutFrom(document, 0);
  } else {
    // The first piece that differs, and in it the first run that differs.
    const FirstChange change = firstChange(pieces, pieces_, k);
    const qsizetype d = change.piece;
    if (change.shapeStands) {
      // The paragraph stands: its text is rewritten from where it changed.
      const qsizetype j = change.run, sameInRun = change.sameInRun, at = change.at;
      QTextCursor cursor(&document);
      cursor.beginEditBlock();
      const qsizetype docAt = uncutFrom(cursor, at);
      editWritten_ = writeRuns(cursor, pieces.at(d), j, sameInRun, colors);
      editWritten_ += writePieces(cursor, pieces, d + 1, colors);
      if (cuts_.isEmpty() || cuts_.last() < pieces.at(d).start) keepParagraphFormat(cursor, docAt, pieces.at(d));
      endFill(cursor, docAt);
      editStart_ = at;
      cutFrom(document, docAt);
    } else if (d > 0 && (d < pieces.size() || d < pieces_.size())) {
      // From the end of the last paragraph that stands.
      const qsizetype at = pieces.at(d - 1).start + pieces.at(d - 1).length;
      QTextCursor cursor(&document);
      cursor.beginEditBlock();
      const qsizetype docAt = uncutFrom(cursor, at);
      editWritten_ = writePieces(cursor, pieces, d, colors);
      if (cuts_.isEmpty() || cuts_.last() < pieces.at(d - 1).start) keepParagraphFormat(cursor, docAt, pieces.at(d - 1));
      endFill(cursor, docAt);
      editStart_ = at;
      cutFrom(document, docAt);
    } else if (d == 0 && (!pieces.isEmpty() || !pieces_.isEmpty())) {
      fillPieces(document, pieces, colors);
      cuts_.clear();
      editStart_ = 0;
      editWritten_ = document.characterCount() - 1;
      cutFrom(document, 0);
    } else {
      editStart_ = document.characterCount() - 1;
    }
  }
  document_ = &document;
  characterCount_ = document.characterCount();
  streaming_ = streaming;
  colors_ = colors;
  pieces_ = std::move(pieces);
}

// Removes the document's text from the run's position `at` on, with the cut
// that starts the piece `at` is in (the line before it may take in a word
// that changed); returns where `at` now is in the document, the cursor there.
qsizetype TextBlockFiller::uncutFrom(QTextCursor& cursor, qsizetype at) {
  qsizetype kept = std::upper_bound(cuts_.begin(), cuts_.end(), at) - cuts_.begin();
  cursor.setPosition(int(at + kept));
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  if (cursor.hasSelection()) cursor.removeSelectedText();
  // Past the first line of its piece, the change leaves the cut standing.
  const QTextLayout* lines = kept > 0 ? cursor.block().layout() : nullptr;
  const bool pastFirstLine = lines && lines->lineCount() > 1 &&
                             at - cuts_.at(kept - 1) > lines->lineAt(0).textStart() + lines->lineAt(0).textLength();
  if (kept > 0 && !pastFirstLine) {
    --kept;
    cursor.setPosition(int(cuts_.at(kept) + kept));
    cursor.deleteChar();
  }
  cuts_.resize(kept);
  cursor.setPosition(int(at + kept));
  return at + kept;
}

// Cuts the paragraphs from the one at the document's position `from` on
// where they are longer than a piece: at the first line that starts a
// piece's length or more into it and is not its last line (the last line of
// a growing text may still change). Text laid out at one width gives the
// same cuts however it arrived.
void TextBlockFiller::cutFrom(QTextDocument& document, qsizetype from) {
  cutWidth_ = document.textWidth();
  if (cutWidth_ <= 0) return;
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  QTextCursor cursor(&document);
  for (QTextBlock block = document.findBlock(int(from)); block.isValid(); block = block.next()) {
    if (block.length() - 1 <= cutLength) continue;
    layout->blockBoundingRect(block);
    const QTextLayout* lines = block.layout();
    qsizetype at = -1;
    for (int i = 1; lines && i + 1 < lines->lineCount(); ++i) {
      if (lines->lineAt(i).textStart() >= cutLength) {
        at = block.position() + lines->lineAt(i).textStart();
        break;
      }
    }
    if (at < 0) continue;
    cursor.setPosition(int(at));
    cursor.insertBlock(continuationFormat(block.blockFormat()), QTextCharFormat());
    cuts_.append(at - cuts_.size());
    block = cursor.block().previous();
  }
}

void TextBlockFiller::relayout(QTextDocument& document) {
  if (document_ != &document || document.characterCount() != characterCount_ || document.textWidth() == cutWidth_) return;
  // Laid out at the new width before the cuts go: the layout of a text that
  // changes while it is still being laid out lazily skips what follows.
  document.documentLayout()->documentSize();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (qsizetype i = cuts_.size() - 1; i >= 0; --i) {
    cursor.setPosition(int(cuts_.at(i) + i));
    cursor.deleteChar();
  }
  endFill(cursor);
  cuts_.clear();
  cutFrom(document, 0);
  document.documentLayout()->documentSize();
  characterCount_ = document.characterCount();
}

QString TextBlockFiller::plainText(const QTextDocument& document, int from, int to) {
  QString out;
  if (from > to) std::swap(from, to);
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
    if (block.position() > from && !block.blockFormat().boolProperty(continuationProperty)) out += u'\n';
    const int start = std::max(from, block.position());
    const int end = std::min(to, block.position() + block.length() - 1);
    if (end > start) out += block.text().mid(start - block.position(), end - start);
  }
  return out;
}

namespace {

// The part [from, to) of a piece, its runs cut there.
Piece pieceOf(const Piece& piece, qsizetype from, qsizetype to) {
  if (from == 0 && to == piece.length) return piece;
  // Built field by field: a copy of the piece with its runs cleared would
  // keep room for all of a long block's runs in every part of it, and its
  // block the whole text the block had then (a part is drawn from its runs).
  Piece part;
  part.gap = piece.gap;
  TextFragment& f = part.fragment;
  const TextFragment& whole = piece.fragment;
  f.fontSize = whole.fontSize;
  f.fontWeight = whole.fontWeight;
  f.lineSpacing = whole.lineSpacing;
  f.spacingBefore = whole.spacingBefore;
  f.spacingAfter = whole.spacingAfter;
  f.headIndent = whole.headIndent;
  f.firstLineHeadIndent = whole.firstLineHeadIndent;
  part.start = piece.start + from;
  part.length = to - from;
  qsizetype at = 0;
  for (const InlineRun& run : piece.fragment.runs) {
    const qsizetype end = at + run.text.size();
    if (end > from && at < to) {
      InlineRun cut = run;
      if (at < from || end > to) cut.text = run.text.mid(std::max(from, at) - at, std::min(to, end) - std::max(from, at));
      part.fragment.runs.append(std::move(cut));
    }
    at = end;
    if (at >= to) break;
  }
  return part;
}


}  // namespace

qsizetype TextRunSlicer::update(const QList<Block>& run, bool streaming, double width) {
  width = std::max(width, 0.0);
  if (width != width_) {
    // Cut again where the lines now start: the slices whose cuts stand are
    // as they were.
    const qsizetype changed = update(run, streaming, width_);
    const QList<TextSlice> before = std::exchange(slices_, {});
    width_ = width;
    sliceFrom(0);
    const auto end = [](const TextSlice& slice) {
      return slice.pieces.isEmpty() ? slice.start : slice.pieces.last().start + slice.pieces.last().length;
    };
    qsizetype same = 0;
    while (same < changed && same < before.size() && same < slices_.size() && before.at(same).start == slices_.at(same).start &&
           before.at(same).continuation == slices_.at(same).continuation && end(before.at(same)) == end(slices_.at(same)) &&
           before.at(same).pieces.size() == slices_.at(same).pieces.size())
      ++same;
    return same;
  }
  // As the filler does: the blocks that stand keep their pieces.
  qsizetype k = 0;
  if (started_ && streaming == streaming_)
    while (k < run.size() && k < pieces_.size() && sameBlock(run.at(k), pieces_.at(k).block)) ++k;
  QList<Piece> pieces = pieces_.mid(0, k);
  buildPieces(run, k, streaming, &style_, pieces);

  // Where the text first differs from the last call's, in the run's text.
  qsizetype changed = -1;
  if (!started_) {
    changed = 0;
  } else {
    const FirstChange change = firstChange(pieces, pieces_, k);
    const qsizetype d = change.piece;
    if (change.shapeStands) {
      changed = change.at;
    } else if (d < pieces.size() || d < pieces_.size()) {
      changed = d < pieces.size() ? pieces.at(d).start : (d > 0 ? pieces.at(d - 1).start + pieces.at(d - 1).length : 0);
    }
  }
  started_ = true;
  streaming_ = streaming;
  pieces_ = std::move(pieces);
  if (changed < 0) return slices_.size();
  return sliceFrom(changed);
}

// Slices again from the one `changed` is in: a cut before it was made by
// the text before it, which stands.
qsizetype TextRunSlicer::sliceFrom(qsizetype changed) {
  qsizetype s = slices_.size();
  while (s > 0 && slices_.at(s - 1).start > changed) --s;
  s = std::max<qsizetype>(s - 1, 0);
  TextSlice current;
  if (s < slices_.size()) {
    current.start = slices_.at(s).start;
    current.continuation = slices_.at(s).continuation;
    current.joinBefore = slices_.at(s).joinBefore;
  }
  slices_.resize(s);
  if (pieces_.isEmpty()) {
    slices_.append(TextSlice{});
    return s;
  }
  qsizetype p = std::upper_bound(pieces_.begin(), pieces_.end(), current.start,
                                 [](qsizetype at, const Piece& piece) { return at < piece.start; }) -
                pieces_.begin() - 1;
  p = std::max<qsizetype>(p, 0);
  qsizetype from = current.start - pieces_.at(p).start;
  qsizetype held = 0;  // characters in the current slice
  const auto cut = [&](qsizetype nextStart, bool continuation, const QString& join) {
    slices_.append(std::move(current));
    current = TextSlice{};
    current.start = nextStart;
    current.continuation = continuation;
    current.joinBefore = join;
    held = 0;
  };
  for (; p < pieces_.size(); ++p, from = 0) {
    const Piece& piece = pieces_.at(p);
    if (from == 0 && held >= sliceLength) cut(piece.start, false, QStringLiteral("\n"));
    // Inside a long block: where one of its lines starts, once the slice is
    // long enough. A line laid out from a line start breaks where it would
    // in the whole block, so the cut draws as the block whole does. Only a
    // window of text after the slice's start is laid out; its last line, cut
    // short by the window (or the block's last, still growing), is never cut at.
    while (width_ > 0 && held + (piece.length - from) > sliceLength) {
      const qsizetype window = std::min(piece.length, from + 3 * sliceLength);
      TextSlice part;
      part.pieces.append(pieceOf(piece, from, window));
      part.continuation = from > 0;
      QTextDocument scratch;
      fillTextSlice(scratch, part, ContentColors{});
      // Wrapped as a text item wraps its document.
      QTextOption option = scratch.defaultTextOption();
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      option.setUseDesignMetrics(true);
      scratch.setDefaultTextOption(option);
      scratch.setTextWidth(width_);
      scratch.documentLayout()->blockBoundingRect(scratch.firstBlock());
      const QTextLayout* lines = scratch.firstBlock().layout();
      qsizetype at = -1;
      for (int i = 1; lines && i + 1 < lines->lineCount(); ++i) {
        if (held + lines->lineAt(i).textStart() >= sliceLength) {
          at = from + lines->lineAt(i).textStart();
          break;
        }
      }
      if (at < 0) break;
      current.pieces.append(pieceOf(piece, from, at));
      cut(piece.start + at, true, QString());
      from = at;
    }
    current.pieces.append(pieceOf(piece, from, piece.length));
    held += piece.length - from + 1;
  }
  slices_.append(std::move(current));
  return s;
}

void fillTextSlice(QTextDocument& document, const TextSlice& slice, const ContentColors& colors) {
  resetDocument(document);
  if (slice.pieces.isEmpty()) return;
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  const QTextBlockFormat first = paragraphFormat(slice.pieces.first());
  cursor.setBlockFormat(slice.continuation ? continuationFormat(first) : first);
  writeRuns(cursor, slice.pieces.first(), 0, 0, colors);
  writePieces(cursor, slice.pieces, 1, colors);
  endFill(cursor);
}

namespace {

QTextBlockFormat codeParagraph() {
  QTextBlockFormat paragraph;
  paragraph.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
  return paragraph;
}

QTextCharFormat tokenFormat(syntaxhighlighter::Token token, const ContentColors& colors) {
  using syntaxhighlighter::Token;
  if (token == Token::plain) return charFormat(makeFont(monoFontFamily(), 14, 400), colors.label);
  return charFormat(makeFont(monoFontFamily(), 14, token == Token::keyword ? 700 : 400), tokenColor(int(token)));
}

// A document breaks a line at "\r\n" as at "\n" but counts one character
// for it; the highlighter's positions must count the same.
QString withLineFeeds(const QString& code) {
  if (!code.contains(u'\r')) return code;
  QString out = code;
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return out;
}

}  // namespace

void fillCode(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors) {
  CodeFiller().fill(document, code, language, colors);
}

void CodeFiller::fill(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors) {
  using syntaxhighlighter::Token;
  const QString text = withLineFeeds(code);
  const bool inPlace = document_ == &document && document.characterCount() == characterCount_ && colors == colors_ &&
                       language == language_;
  if (!inPlace) highlight_.reset();
  const qsizetype same = inPlace ? commonPrefixLength(text, written_) : 0;
  const qsizetype from = inPlace ? std::min(same, highlight_.update(text, language, same)) : highlight_.update(text, language, 0);
  const std::vector<Token>& tokens = highlight_.tokens();
  editStart_ = from;
  editWritten_ = 0;
  if (!inPlace || from < written_.size() || from < text.size()) {
    QTextCursor cursor(&document);
    if (!inPlace) {
      resetDocument(document);
      cursor = QTextCursor(&document);
    }
    // One edit: the document (and the text item showing it) lays out once.
    cursor.beginEditBlock();
    if (inPlace) {
      cursor.setPosition(int(from));
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      if (cursor.hasSelection()) cursor.removeSelectedText();
    }
    // The paragraph the edit starts in has the format a whole fill gives it
    // (whatever paragraph the removal left there), and the lines written
    // after it take it on.
    cursor.setBlockFormat(codeParagraph());
    QTextCharFormat formats[int(Token::plain) + 1];
    for (int t = 0; t <= int(Token::plain); ++t) formats[t] = tokenFormat(Token(t), colors);
    for (qsizetype i = from; i < text.size();) {
      qsizetype j = i + 1;
      while (j < text.size() && tokens[size_t(j)] == tokens[size_t(i)]) ++j;
      cursor.insertText(text.mid(i, j - i), formats[int(tokens[size_t(i)])]);
      i = j;
    }
    editWritten_ = text.size() - from;
    // Each line takes its character format from the line break before it.
    cursor.setPosition(int(from));
    const int start = cursor.block().position();
    cursor.setBlockCharFormat(start == 0 ? QTextCharFormat() : formats[int(tokens[size_t(start - 1)])]);
    endFill(cursor, start);
  }
  document_ = &document;
  characterCount_ = document.characterCount();
  language_ = language;
  colors_ = colors;
  written_ = text;
}

qsizetype CodeSlicer::update(const QString& code, const QString& language) {
  const QString text = withLineFeeds(code);
  const bool inPlace = started_ && language == language_;
  qsizetype from = 0;
  if (inPlace) {
    const qsizetype same = commonPrefixLength(text, written_);
    if (same == text.size() && same == written_.size()) return slices_.size();
    from = std::min(same, highlight_.update(text, language, same));
  } else {
    highlight_.reset();
    highlight_.update(text, language, 0);
    slices_.clear();
  }
  started_ = true;
  language_ = language;
  written_ = text;
  const std::vector<syntaxhighlighter::Token>& tokens = highlight_.tokens();

  // Again from the slice the change starts in.
  qsizetype s = slices_.size();
  while (s > 0 && slices_.at(s - 1).start > from) --s;
  s = std::max<qsizetype>(s - 1, 0);
  qsizetype start = s < slices_.size() ? slices_.at(s).start : 0;
  slices_.resize(s);
  const auto add = [&](qsizetype end) {
    CodeSlice slice;
    slice.start = start;
    slice.text = text.mid(start, end - start);
    slice.tokens.assign(tokens.begin() + start, tokens.begin() + end);
    if (start > 0) slice.breakBefore = tokens[size_t(start - 1)];
    slices_.append(std::move(slice));
  };
  int lines = 0;
  // A cut after a line break, the break itself left out; never at the code's
  // end, where the line after it has not begun.
  for (qsizetype i = start; i < text.size(); ++i) {
    if (text.at(i) != u'\n') continue;
    ++lines;
    if ((lines >= sliceLines || i - start >= sliceLength) && i + 1 < text.size()) {
      add(i);
      start = i + 1;
      lines = 0;
    }
  }
  add(text.size());
  return s;
}

void fillCodeSlice(QTextDocument& document, const CodeSlice& slice, const ContentColors& colors) {
  using syntaxhighlighter::Token;
  resetDocument(document);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  cursor.setBlockFormat(codeParagraph());
  QTextCharFormat formats[int(Token::plain) + 1];
  for (int t = 0; t <= int(Token::plain); ++t) formats[t] = tokenFormat(Token(t), colors);
  const QString& text = slice.text;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype j = i + 1;
    while (j < text.size() && slice.tokens[size_t(j)] == slice.tokens[size_t(i)]) ++j;
    cursor.insertText(text.mid(i, j - i), formats[int(slice.tokens[size_t(i)])]);
    i = j;
  }
  cursor.setPosition(0);
  cursor.setBlockCharFormat(slice.breakBefore ? formats[int(*slice.breakBefore)] : QTextCharFormat());
  endFill(cursor);
}

namespace {

// Header cells: plain runs bold; italic spans regular italic; code 11 mono.
QTextCharFormat cellFormat(RunStyle style, bool isHeader, const ContentColors& colors) {
  const QColor color = isHeader ? colors.text : colors.secondaryText;
  switch (style) {
    case RunStyle::bold: return charFormat(makeFont(bodyFontFamily(), 12, 700), color);
    case RunStyle::italic: return charFormat(makeFont(bodyFontFamily(), 12, 400, true), color);
    case RunStyle::code: {
      QTextCharFormat f = charFormat(makeFont(monoFontFamily(), 11, 400), colors.inlineCodeText);
      f.setBackground(colors.codeBackground);
      return f;
    }
    default: return charFormat(makeFont(bodyFontFamily(), 12, isHeader ? 700 : 400), color);
  }
}

}  // namespace

void fillTableCell(QTextDocument& document, const QString& text, bool isHeader, const ContentColors& colors) {
  resetDocument(document);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (const InlineRun& run : parseInlineMarkdown(cleanTableCellLatex(text)))
    cursor.insertText(run.text, cellFormat(run.style, isHeader, colors));
  endFill(cursor);
}

double tableCellTextWidth(const QString& text, bool isHeader) {
  const ContentColors none;
  double width = 0;
  for (const InlineRun& run : parseInlineMarkdown(cleanTableCellLatex(text)))
    width += QFontMetricsF(cellFormat(run.style, isHeader, none).font()).horizontalAdvance(run.text);
  return width;
}

TableGeometry tableGeometry(const QList<QList<double>>& textWidths) {
  TableGeometry g;
  for (const QList<double>& row : textWidths) {
    double natural = 0;
    for (double w : row) natural += std::max(tableMinimumCellWidth, std::ceil(w) + 2 * tableCellPadding);
    g.width = std::max(g.width, natural);
  }
  for (const QList<double>& row : textWidths) g.cellWidth.append(row.isEmpty() ? 0 : g.width / row.size());
  return g;
}

}  // namespace zorva::content
