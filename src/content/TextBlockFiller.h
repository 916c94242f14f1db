#pragma once

#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/StyledDocument.h"
#include "content/TextPieces.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

namespace zorva::content {

// Fills a document (one text item) with a run of text blocks, one paragraph
// per block (header, list item or paragraph) with that block's metrics and
// the space above it that the block before it asks for; each styled from its
// inline markdown. One block is a run of one.
void fillTextRun(QTextDocument& document, const QList<Block>& run, bool streaming, const ContentColors& colors);
void fillTextBlock(QTextDocument& document, const Block& block, bool streaming, const ContentColors& colors);
// Fills one text item's document with its run, again after every change of
// the run, with the same result as fillTextRun. While the run grows (the
// last run of a streaming answer) the document is edited only from the
// first character that changed, so it lays out again only from there; the
// blocks that stand are not styled again, and the last block is styled on
// from its last span that stands.
class TextBlockFiller {
 public:
  void fill(QTextDocument& document, const QList<Block>& run, bool streaming, const ContentColors& colors);
  void fill(QTextDocument& document, const Block& block, bool streaming, const ContentColors& colors) {
    fill(document, QList<Block>{block}, streaming, colors);
  }
  // Where the last fill started to change the document (0 when it filled it
  // whole), and how many characters it wrote, counted in the run's text.
  qsizetype lastEditStart() const { return editStart_; }
  qsizetype lastEditWritten() const { return editWritten_; }
  // A document laid out at a width (as a text item's is) holds a long
  // paragraph as several, cut where its lines start, so that appending to it
  // lays out only its last piece. After the width changed, cuts the
  // document again where its lines now start.
  void relayout(QTextDocument& document);
  // Where the run's paragraphs were cut (positions in the run's text).
  const QList<qsizetype>& cuts() const { return cuts_; }
  // The text between two positions of a document this filled, each cut
  // paragraph whole again, paragraphs apart by "\n".
  static QString plainText(const QTextDocument& document, int from, int to);

 private:
  QPointer<QTextDocument> document_;
  int characterCount_ = 0;
  bool streaming_ = false;
  ContentColors colors_;
  GrowingInlineStyle style_;  // of the run's last block
  QList<TextPiece> pieces_;   // what the document holds
  qsizetype editStart_ = 0;
  qsizetype editWritten_ = 0;
  QList<qsizetype> cuts_;  // ascending: where a continuation starts, in the run's text
  double cutWidth_ = -1;

  qsizetype uncutFrom(QTextCursor& cursor, qsizetype at);
  void cutFrom(QTextDocument& document, qsizetype from);
};

}  // namespace zorva::content
