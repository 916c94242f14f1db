#pragma once

#include "content/Blocks.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace zorva::content {

// The body rows of one table for its view, one row per body row, with the
// header row and the grid's geometry beside them. A table that grows while
// an answer streams is given again whole; only the rows that differ are
// announced (new rows as inserted rows), and each cell's text is measured
// once, when its row arrives or changes.
//
// The work per table is bounded: a row shows at most `columnCap` cells, the
// cells past the cap joined as text into its last one, so a row of thousands
// of cells costs a few dozen items. Every cell is at least 140 wide with 16
// of padding on each side, the grid as wide as its widest row, the cells of
// a row sharing the grid's width evenly.
class TableModel : public QAbstractListModel {
  Q_OBJECT
  // The table block (a Block of kind table), as the message's block model gives it.
  Q_PROPERTY(QVariant block READ block WRITE setBlock NOTIFY blockChanged)
  Q_PROPERTY(QStringList headers READ headers NOTIFY headersChanged)
  // The header cells' text widths, as the "textWidths" role gives a row's.
  Q_PROPERTY(QList<double> headerTextWidths READ headerTextWidths NOTIFY headersChanged)
  Q_PROPERTY(double gridWidth READ gridWidth NOTIFY gridWidthChanged)
  // Each column's alignment (0 leading, 1 center, 2 trailing); a streamed
  // separator row can change them after the cells exist.
  Q_PROPERTY(QList<int> alignments READ alignments NOTIFY alignmentsChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    CellsRole = Qt::UserRole + 1,  // the cell texts shown, left to right
    EstimatedHeightRole,           // the row's height before its cells are built
    LastRole,                      // whether it is the last row (rounded at the bottom)
    TextWidthsRole,                // each cell's text on one line; -1 for a cell of joined overflow
  };
  static constexpr qsizetype columnCap = 32;
  // An overflow cell (the cells past the cap) counts at most this wide: it wraps.
  static constexpr double overflowCellWidth = 480;

  explicit TableModel(QObject* parent = nullptr);

  QVariant block() const { return QVariant::fromValue(table_); }
  void setBlock(const QVariant& block);
  void setTable(const Block& table);
  const QStringList& headers() const { return headers_; }
  QList<double> headerTextWidths() const;
  double gridWidth() const { return gridWidth_; }
  int count() const { return int(rows_.size()); }
  // 0 leading, 1 center, 2 trailing; leading past the separator's cells.
  int alignment(int column) const;
  QList<int> alignments() const;

  // A row's cells as shown: past the cap, the rest joined into the last.
  static QStringList shownCells(const QStringList& cells);
  // The height of a row whose cells have the given text widths, each `cellWidth` wide.
  static double estimatedHeight(const QList<double>& textWidths, double cellWidth);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void blockChanged();
  void headersChanged();
  void gridWidthChanged();
  void alignmentsChanged();
  void countChanged();

 private:
  struct Row {
    QStringList source;  // as the block holds it, to tell what changed
    QStringList cells;
    QList<double> widths;  // the text width of each shown cell
    double natural = 0;    // the row's own width
  };
  static Row measure(const QStringList& source, bool header);
  static QList<double> textWidths(const Row& row);
  void setGridWidth(double width);

  Block table_;
  QStringList headers_;
  Row header_;
  QList<Row> rows_;
  double gridWidth_ = 0;
};

}  // namespace zorva::content
