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

// The runs of a text block's content as it grows at its end, equal after
// every update to parseInlineMarkdown() of it (after stripUnclosedMarkers()
// while streaming). The scan goes on from the last span that no later text
// can change; only a marker still waiting for its close (an unclosed "`",
// "*" or "**") holds it back to where that marker stands.
class GrowingInlineStyle {
 public:
  const QList<InlineRun>& update(const QString& content, bool streaming);
  const QList<InlineRun>& runs() const { return runs_; }
  // How many runs at the start the last update took over from the one before.
  qsizetype keptRuns() const { return kept_; }
  void reset();

  // Where the scan can go on from: after `runCount` runs, at `at` with plain
  // text pending from `plainFrom`; valid for any text that agrees with the
  // scanned one before `reach` (and before `at`).
  struct ScanPoint {
    qsizetype runCount = 0;
    qsizetype at = 0;
    qsizetype plainFrom = 0;
    qsizetype reach = 0;
  };

 private:
  QString styled_;
  QList<InlineRun> runs_;
  QList<ScanPoint> points_{ScanPoint{}};
  qsizetype kept_ = 0;
};

// How many characters two texts share at their start.
qsizetype commonPrefixLength(QStringView a, QStringView b);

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

// One row of a message's view: a run of consecutive text blocks (headers,
// list items and paragraphs without formulas) shown as one selectable text,
// or one block with a view of its own.
struct Segment {
  qsizetype first = 0;  // its first block
  qsizetype count = 0;
  bool text = false;
  qsizetype end() const { return first + count; }
  bool operator==(const Segment&) const = default;
};
// Groups blocks[from..] on after `segments`, which cover the blocks before
// `from`: a text block joins a text segment that ends right before it.
void groupSegmentsFrom(const QList<Block>& blocks, qsizetype from, QList<Segment>& segments);
QList<Segment> groupSegments(const QList<Block>& blocks);

// The blocks of one run of text, as a text item is handed them.
struct TextRun {
  QList<Block> blocks;
  bool operator==(const TextRun&) const = default;
};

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
// With `style`, the content is styled through it (for a block that grows).
TextFragment buildFragment(const Block& block, bool streaming, GrowingInlineStyle* style = nullptr);

struct HeaderStyle {
  double fontSize;
  int fontWeight;
  double spacingBefore;
  double spacingAfter;
};
HeaderStyle headerStyle(int level);

// The vertical space above a block's paragraph in a run of text: the
// paragraph spacing of the block before it (and a header's own space above);
// none next to a block with a view of its own (that carries its own padding).
double gapBefore(const Block* previous, const Block& block);

// The chat body text size, read once per process from "chatFontSize"
// (13 when absent or not above 0).
double chatFontSize();
void resetChatFontSizeForTests();

// Table cells: LaTeX remnants stripped, then bold, italic and code spans.
QString cleanTableCellLatex(const QString& text);

}  // namespace zorva::content
