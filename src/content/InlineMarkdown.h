#pragma once

#include "content/Blocks.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zorva::content {

// How one run of styled text is drawn.
enum class RunStyle { plain, bold, italic, code, marker, numberMarker, formulaSource };

struct InlineRun {
  QString text;
  RunStyle style = RunStyle::plain;
  bool operator==(const InlineRun&) const = default;
};

// Bold (**…**), italic (*…*) and code (`…`) spans; the markers are dropped and
// spans do not nest. Everything else stays literal text.
QList<InlineRun> parseInlineMarkdown(QStringView text);

// Drops the one dangling "**", "`" or "*" that text still being streamed in
// can end with (used only while an answer streams).
QString stripUnclosedMarkers(const QString& text);

// A paragraph cut into plain text and inline formulas between single "$".
struct TextPart {
  QString content;
  bool isLatex = false;
  bool operator==(const TextPart&) const = default;
};
QList<TextPart> parseInlineLatex(QStringView text);
bool hasInlineLatex(QStringView text);

// A block that ordinary running text cannot express gets a view of its own:
// code, diagrams, formulas, tables, images and paragraphs with formulas.
bool isSpecialBlock(const Block& block);

// The styled text of one text block with its paragraph metrics (sizes in
// pixels of the design system's fonts).
struct TextFragment {
  QList<InlineRun> runs;
  double fontSize = 13;
  int fontWeight = 400;  // CSS-like: 400 regular, 500 medium, 600 semibold, 700 bold
  double lineSpacing = 5;
  double spacingBefore = 0;
  double spacingAfter = 12;
  double headIndent = 0;           // wrapped lines start here
  double firstLineHeadIndent = 0;  // the first line starts here
  bool operator==(const TextFragment&) const = default;
};

// Headers, list items and paragraphs; `streaming` drops dangling markers.
TextFragment buildFragment(const Block& block, bool streaming);

struct HeaderStyle {
  double fontSize;
  int fontWeight;
  double spacingBefore;
  double spacingAfter;
};
HeaderStyle headerStyle(int level);

// The vertical space above a block: running text keeps the paragraph
// spacing of the block before it (and a header's own space above); the
// blocks with views of their own carry their own padding.
double gapBefore(const Block* previous, const Block& block);

// The chat body text size, read once per process from "chatFontSize"
// (13 when absent or not above 0).
double chatFontSize();
void resetChatFontSizeForTests();

// Table cells: LaTeX remnants stripped, then bold, italic and code spans.
QString cleanTableCellLatex(const QString& text);

}  // namespace zorva::content
