#pragma once

#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/StyledDocument.h"

#include <QList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

// How a run of text blocks becomes paragraphs of a document: what the text
// fillers and the slicer both build a run from and write it with.
namespace zorva::content {

// One block of a run as a document holds it.
struct TextPiece {
  Block block;
  TextFragment fragment;
  double gap = 0;       // the space above its paragraph
  qsizetype start = 0;  // where its text starts in the document
  qsizetype length = 0;
};

// The format of one run of a text block (or table cell).
QTextCharFormat runFormat(RunStyle style, double size, int weight, const QColor& color, const ContentColors& colors);

// The pieces of a run from `from` on, after the ones before it; the last
// block is styled through `style` when there is one.
void buildPieces(const QList<Block>& run, qsizetype from, bool streaming, GrowingInlineStyle* style,
                 QList<TextPiece>& pieces);

QTextBlockFormat paragraphFormat(const TextPiece& piece);

// The same block, its text compared by its data first (text kept from the
// last styling shares it).
bool sameBlock(const Block& a, const Block& b);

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
FirstChange firstChange(const QList<TextPiece>& now, const QList<TextPiece>& before, qsizetype from);

// Writes a piece's runs at the cursor from run `fromRun` on, the first
// `skip` characters of that run left out; returns how many characters it wrote.
qsizetype writeRuns(QTextCursor& cursor, const TextPiece& piece, qsizetype fromRun, qsizetype skip,
                    const ContentColors& colors);
// Each piece from `from` on as a paragraph of its own after the cursor's.
qsizetype writePieces(QTextCursor& cursor, const QList<TextPiece>& pieces, qsizetype from, const ContentColors& colors);

// A long paragraph is held as several paragraphs of the document, cut where
// one of its lines starts, so that text appended at its end lays out again
// only its last piece (a paragraph is laid out whole on every change). A
// continuation starts where the line would anyway, at the indent of a
// wrapped line, with no space above: the text looks the same. It carries
// this mark so that copying joins it back without a line break.
inline constexpr int continuationProperty = QTextFormat::UserProperty + 27;
QTextBlockFormat continuationFormat(QTextBlockFormat format);

// An edit that removed text from `at` on may have removed the paragraph
// there with it when that paragraph was empty (a "***" still hidden while
// streaming), leaving the format of a paragraph that followed: the
// paragraph at `at` gets its own piece's format back.
void keepParagraphFormat(QTextCursor& cursor, qsizetype at, const TextPiece& piece);

// The document holds the pieces and nothing else.
void fillPieces(QTextDocument& document, const QList<TextPiece>& pieces, const ContentColors& colors);

}  // namespace zorva::content
