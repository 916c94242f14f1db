#include "content/TextRunSlicer.h"

#include "content/TextPieces.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace zorva::content {

namespace {

// The part [from, to) of a piece, its runs cut there.
TextPiece pieceOf(const TextPiece& piece, qsizetype from, qsizetype to) {
  if (from == 0 && to == piece.length) return piece;
  // Built field by field: a copy of the piece with its runs cleared would
  // keep room for all of a long block's runs in every part of it, and its
  // block the whole text the block had then (a part is drawn from its runs).
  TextPiece part;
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
  QList<TextPiece> pieces = pieces_.mid(0, k);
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
                                 [](qsizetype at, const TextPiece& piece) { return at < piece.start; }) -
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
    const TextPiece& piece = pieces_.at(p);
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

}  // namespace zorva::content
