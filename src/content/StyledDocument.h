#pragma once

#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/SyntaxHighlighter.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace zorva::content {

// The colours a message's text is drawn with.
struct ContentColors {
  QColor text;            // body text and list markers (markers at 80 %)
  QColor secondaryText;   // table body cells
  QColor inlineCodeText;  // code spans
  QColor codeBackground;  // behind code spans
  QColor label;           // code in cards before highlighting

  // The palette's colours for the appearance, with `text` as given.
  static ContentColors forAppearance(const QColor& text, bool dark);
  bool operator==(const ContentColors&) const = default;
};

// Ends a fill's edit, so the document lays out once; the paragraphs from
// `from` on keep the glyphs that layout shapes, so drawing them (and laying
// them out again at another width) does not shape them a second time.
void endFill(QTextCursor& cursor, qsizetype from = 0);

// The bundled families (installed with the app, so text measures the same
// on every machine).
QString bodyFontFamily();
QString monoFontFamily();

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

  // One block of the run as the document holds it.
  struct Piece {
    Block block;
    TextFragment fragment;
    double gap = 0;       // the space above its paragraph
    qsizetype start = 0;  // where its text starts in the document
    qsizetype length = 0;
  };

 private:
  QPointer<QTextDocument> document_;
  int characterCount_ = 0;
  bool streaming_ = false;
  ContentColors colors_;
  GrowingInlineStyle style_;  // of the run's last block
  QList<Piece> pieces_;       // what the document holds
  qsizetype editStart_ = 0;
  qsizetype editWritten_ = 0;
  QList<qsizetype> cuts_;  // ascending: where a continuation starts, in the run's text
  double cutWidth_ = -1;

  qsizetype uncutFrom(QTextCursor& cursor, qsizetype at);
  void cutFrom(QTextDocument& document, qsizetype from);
};

// A run of text shown as several text items, each of about a slice's
// length: cut between its blocks and, inside a long block, where one of its
// lines starts at the width it is shown at. A text item lays out and draws
// its whole text again on every change, so a run that grows as one item
// costs its whole length on every streamed chunk; cut, it changes only its
// last item. The cuts depend on the text and the width alone, so a run
// streamed in ends cut as the same run set whole, and each piece's lines
// fall where the whole block's would.
struct TextSlice {
  QList<TextBlockFiller::Piece> pieces;  // its blocks, the first and the last maybe in part
  bool continuation = false;             // it starts inside a paragraph the slice before ends
  QString joinBefore;                    // what copying puts between the slice before and it
  qsizetype start = 0;                   // where it starts in the run's text (blocks one apart)
  // The space above it: a document draws its first paragraph's top margin
  // as none, so the item holding it makes that space.
  double gapAbove() const { return continuation || pieces.isEmpty() ? 0 : pieces.first().gap; }
};

class TextRunSlicer {
 public:
  static constexpr qsizetype sliceLength = 1024;

  // Slices the run again, its blocks laid out `width` wide (none: cut only
  // between blocks); returns the first slice that differs from those of the
  // call before (as many as there are when none does). While the run grows
  // the slices before the one the change starts in stand as they are.
  qsizetype update(const QList<Block>& run, bool streaming, double width);
  const QList<TextSlice>& slices() const { return slices_; }

 private:
  qsizetype sliceFrom(qsizetype changed);

  bool started_ = false;
  bool streaming_ = false;
  double width_ = 0;
  GrowingInlineStyle style_;  // of the run's last block
  QList<TextBlockFiller::Piece> pieces_;
  QList<TextSlice> slices_;
};
// Fills a document with one slice of a run, as fillTextRun fills its part.
void fillTextSlice(QTextDocument& document, const TextSlice& slice, const ContentColors& colors);

// Fills a document with highlighted code: 14-pixel monospaced text in the
// label colour, tokens coloured (keywords bold), one paragraph per line
// ("\r\n" ends a line as "\n" does, so tokens fall where they were found).
void fillCode(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors);
// Fills one code card's document again after every change of its code, with
// the same result as fillCode. While the code grows (a block still being
// streamed) the document is edited only from the first character whose text
// or colour changed: lines are appended, not the whole code written again.
class CodeFiller {
 public:
  void fill(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors);
  qsizetype lastEditStart() const { return editStart_; }
  qsizetype lastEditWritten() const { return editWritten_; }

 private:
  QPointer<QTextDocument> document_;
  int characterCount_ = 0;
  QString language_;
  ContentColors colors_;
  QString written_;  // the code as the document holds it
  syntaxhighlighter::GrowingHighlight highlight_;
  qsizetype editStart_ = 0;
  qsizetype editWritten_ = 0;
};
// A code block shown as several text items of a few dozen lines each, cut
// after a line, for the reason a run of text is: a block that grows then
// changes only its last item. Highlighted as one text, so a token that spans
// a cut is coloured on both sides of it.
struct CodeSlice {
  QString text;  // its lines, without the line break after the last
  std::vector<syntaxhighlighter::Token> tokens;  // one per character
  qsizetype start = 0;                           // where it starts in the code
  // The token of the line break before it, whose format its first line
  // takes as the code's other lines do (none at the code's start).
  std::optional<syntaxhighlighter::Token> breakBefore;
};

class CodeSlicer {
 public:
  static constexpr int sliceLines = 40;
  static constexpr qsizetype sliceLength = 2048;

  // Slices the code again; returns the first slice that differs from those
  // of the call before (as many as there are when none does).
  qsizetype update(const QString& code, const QString& language);
  const QList<CodeSlice>& slices() const { return slices_; }

 private:
  bool started_ = false;
  QString language_;
  QString written_;
  syntaxhighlighter::GrowingHighlight highlight_;
  QList<CodeSlice> slices_;
};
// Fills a document with one slice of code, as fillCode fills those lines.
void fillCodeSlice(QTextDocument& document, const CodeSlice& slice, const ContentColors& colors);

// Fills a document with one table cell: LaTeX remnants cleaned, then bold,
// italic and code spans; header cells bold.
void fillTableCell(QTextDocument& document, const QString& text, bool isHeader, const ContentColors& colors);

// The single-line width of a cleaned, styled table cell.
double tableCellTextWidth(const QString& text, bool isHeader);

// Widths of a table's cells: every cell at least 140 wide with 16 of padding
// on each side; the grid as wide as its widest row; the cells of a row share
// the grid's width evenly. Row 0 is the header row.
struct TableGeometry {
  double width = 0;
  QList<double> cellWidth;  // per row: the width of each of its cells
  bool operator==(const TableGeometry&) const = default;
};
inline constexpr double tableMinimumCellWidth = 140;
inline constexpr double tableCellPadding = 16;
TableGeometry tableGeometry(const QList<QList<double>>& textWidths);

// The token colours of highlighted code, the same in both appearances.
QColor tokenColor(int token);

}  // namespace zorva::content
