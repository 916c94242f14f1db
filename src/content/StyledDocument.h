#pragma once

#include "content/Blocks.h"

#include <QColor>
#include <QList>
#include <QString>

class QTextDocument;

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
};

// The bundled families (installed with the app, so text measures the same
// on every machine).
QString bodyFontFamily();
QString monoFontFamily();

// Fills a document (one text item) with one text block: header, list item
// or paragraph, styled from its inline markdown.
void fillTextBlock(QTextDocument& document, const Block& block, bool streaming, const ContentColors& colors);
// Fills a document with highlighted code: 14-pixel monospaced text in the
// label colour, tokens coloured (keywords bold).
void fillCode(QTextDocument& document, const QString& code, const QString& language, const ContentColors& colors);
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
