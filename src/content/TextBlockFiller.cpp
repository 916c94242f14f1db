#include "content/TextBlockFiller.h"

#include "content/TextPieces.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace zorva::content {

namespace {

// A paragraph longer than this is cut where one of its lines starts.
constexpr int cutLength = 1024;

}  // namespace

void fillTextRun(QTextDocument& document, const QList<Block>& run, bool streaming, const ContentColors& colors) {
  QList<TextPiece> pieces;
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
  QList<TextPiece> pieces = pieces_.mid(0, k);
  buildPieces(run, k, streaming, &style_, pieces);

  editWritten_ = 0;
  // The whole document written anew.
  const auto refill = [&] {
    fillPieces(document, pieces, colors);
    cuts_.clear();
    editStart_ = 0;
    editWritten_ = document.characterCount() - 1;
    cutFrom(document, 0);
  };
  if (!inPlace) {
    refill();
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
      refill();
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

}  // namespace zorva::content
