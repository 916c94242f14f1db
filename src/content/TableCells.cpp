/*
 * Runs cell text through the same cleaning, inline parsing and run formats whether it is written
 * into a document or only measured, so that the measured width matches what is drawn. The measured
 * widths then shape the grid: the widest row sets its width, and each row divides that among its
 * own cells.
 */
#include "content/TableCells.h"

#include "content/InlineMarkdown.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace zorva::content {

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
  // Color has no effect on a text's advance, so a default set serves.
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
    // A text of 130.2 counts as 131 + 32 = 163; one of 50 gives 82 and is raised to 140.
    for (double w : row) natural += std::max(tableMinimumCellWidth, std::ceil(w) + 2 * tableCellPadding);
    g.width = std::max(g.width, natural);
  }
  // In a grid 600 wide, three cells get 200 each and two get 300; an empty row gets 0 instead of a
  // division by zero.
  for (const QList<double>& row : textWidths) g.cellWidth.append(row.isEmpty() ? 0 : g.width / row.size());
  return g;
}

}  // namespace zorva::content
