#pragma once

#include "content/StyledDocument.h"

#include <QList>
#include <QString>
#include <QTextDocument>

namespace zorva::content {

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

}  // namespace zorva::content
