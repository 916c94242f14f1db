#pragma once

#include "content/Blocks.h"
#include "content/InlineMarkdown.h"
#include "content/StyledDocument.h"
#include "content/TextPieces.h"

#include <QList>
#include <QString>
#include <QTextDocument>

namespace zorva::content {

// A run of text shown as several text items, each of about a slice's
// length: cut between its blocks and, inside a long block, where one of its
// lines starts at the width it is shown at. A text item lays out and draws
// its whole text again on every change, so a run that grows as one item
// costs its whole length on every streamed chunk; cut, it changes only its
// last item. The cuts depend on the text and the width alone, so a run
// streamed in ends cut as the same run set whole, and each piece's lines
// fall where the whole block's would.
struct TextSlice {
  QList<TextPiece> pieces;  // its blocks, the first and the last maybe in part
  bool continuation = false;  // it starts inside a paragraph the slice before ends
  QString joinBefore;         // what copying puts between the slice before and it
  qsizetype start = 0;        // where it starts in the run's text (blocks one apart)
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
  QList<TextPiece> pieces_;
  QList<TextSlice> slices_;
};
// Fills a document with one slice of a run, as fillTextRun fills its part.
void fillTextSlice(QTextDocument& document, const TextSlice& slice, const ContentColors& colors);

}  // namespace zorva::content
