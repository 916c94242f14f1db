/*
 * Keeps a measured copy of every row beside the table block and, when a new block comes, measures
 * again only the rows whose source texts differ. The rows' natural widths give the grid its width,
 * and estimated heights are worked out on request from the stored text widths and that grid width.
 * Row changes are announced while the old grid width still holds; the new width follows, and the
 * header, alignment, count and block signals come last.
 */
#include "content/TableModel.h"

#include "content/TableCells.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace zorva::content {

namespace {

// One line of a body cell as its text item lays it out.
double cellLineHeight() {
  // Lays out a document for the first call only; later estimates reuse the number.
  static const double height = [] {
    QTextDocument document;
    fillTableCell(document, QStringLiteral("Ag"), false, ContentColors{});
    return document.size().height();
  }();
  return height;
}

double cellSpan(double textWidth) {
  return std::max(tableMinimumCellWidth, std::ceil(textWidth) + 2 * tableCellPadding);
}

}  // namespace

TableModel::TableModel(QObject* parent) : QAbstractListModel(parent) {}

QStringList TableModel::shownCells(const QStringList& cells) {
  // Exactly 32 cells pass as they are. Of 40 cells the first 31 stand, and the other nine are
  // joined into the 32nd.
  if (cells.size() <= columnCap) return cells;
  QStringList shown = cells.mid(0, columnCap - 1);
  shown.append(cells.mid(columnCap - 1).join(QStringLiteral(" | ")));
  return shown;
}

double TableModel::estimatedHeight(const QList<double>& textWidths, double cellWidth) {
  // At least 1, so that a cell no wider than its padding cannot make the division below run by
  // zero or a negative number.
  const double room = std::max(1.0, cellWidth - 2 * tableCellPadding);
  double lines = 1;
  // In a cell 200 wide the room is 168, so a text of 400 counts as 3 lines; the tallest cell
  // decides for the row. Where words really break is not considered.
  for (double w : textWidths) lines = std::max(lines, std::ceil(std::ceil(w) / room));
  return lines * cellLineHeight() + 24;
}

TableModel::Row TableModel::measure(const QStringList& source, bool header) {
  Row row;
  row.source = source;
  row.cells = shownCells(source);
  const bool overflow = source.size() > columnCap;
  for (qsizetype i = 0; i < row.cells.size(); ++i) {
    double w = tableCellTextWidth(row.cells.at(i), header);
    // Capped before it is stored, so one joined cell adds at most 480 + 32 = 512 to the row's
    // natural width.
    if (overflow && i == row.cells.size() - 1) w = std::min(w, overflowCellWidth);
    row.widths.append(w);
    row.natural += cellSpan(w);
  }
  return row;
}

QList<double> TableModel::textWidths(const Row& row) {
  // Works on a copy: the row keeps its measured widths, which the height estimate needs, and only
  // the caller sees the -1.
  QList<double> widths = row.widths;
  // Measured capped, it wraps whatever the width: it always fills its cell.
  if (row.source.size() > columnCap && !widths.isEmpty()) widths.last() = -1;
  return widths;
}

QList<double> TableModel::headerTextWidths() const { return textWidths(header_); }

void TableModel::setBlock(const QVariant& block) {
  if (!block.canConvert<Block>()) return;
  setTable(block.value<Block>());
}

void TableModel::setTable(const Block& table) {
  if (table.kind != Block::Kind::table) return;
  // Both comparisons must come before the assignment to table_, which overwrites the old values.
  const bool headersDiffer = table.headers != table_.headers;
  const bool alignmentsDiffer = table.alignments != table_.alignments;
  table_ = table;
  // The grid's width from what changed; all rows again only when the widest may have narrowed.
  double widest = gridWidth_;
  bool rescan = false;
  // With a grid of 600, a row going from 600 to 500 may leave another row as the widest, so all
  // are looked at again; one going from 400 to 300 cannot have set the width. A row that grew only
  // raises `widest`.
  const auto replaced = [&](double before, double after) {
    if (before >= gridWidth_ && after < before) rescan = true;
    widest = std::max(widest, after);
  };
  if (headersDiffer) {
    const double before = header_.natural;
    header_ = measure(table.headers, true);
    headers_ = header_.cells;
    replaced(before, header_.natural);
  }

  // Rows that stand are shared with the last block, so telling them apart
  // costs a comparison of pointers each; a growing table changes at its end.
  const QList<QStringList>& next = table.rows;
  const qsizetype oldCount = rows_.size(), newCount = next.size();
  const qsizetype common = std::min(oldCount, newCount);
  qsizetype first = 0;
  while (first < common && rows_.at(first).source == next.at(first)) ++first;
  // Goes on past the first difference, since a later row may differ as well; rows that match are
  // skipped without a signal.
  for (qsizetype r = first; r < common; ++r) {
    if (rows_.at(r).source == next.at(r)) continue;
    const double before = rows_.at(r).natural;
    rows_[r] = measure(next.at(r), false);
    replaced(before, rows_.at(r).natural);
    // No roles are named, because the cells, their widths and the height may all be different now.
    Q_EMIT dataChanged(index(int(r)), index(int(r)));
  }
  if (newCount < oldCount) {
    // The removed rows are not examined, and any of them may have set the grid's width.
    rescan = true;
    beginRemoveRows({}, int(newCount), int(oldCount - 1));
    rows_.resize(newCount);
    endRemoveRows();
  } else if (newCount > oldCount) {
    // Measured before the insertion is announced, so only the append stands between the begin and
    // end calls.
    QList<Row> added;
    added.reserve(newCount - oldCount);
    for (qsizetype r = oldCount; r < newCount; ++r) {
      added.append(measure(next.at(r), false));
      widest = std::max(widest, added.last().natural);
    }
    beginInsertRows({}, int(oldCount), int(newCount - 1));
    rows_.append(std::move(added));
    endInsertRows();
  }
  // The row that was last, and only it, is told it no longer is (or is again).
  if (newCount != oldCount && oldCount > 0 && newCount > 0) {
    // Growing from 3 rows to 5 or shrinking from 5 to 3 both give row 2, the last row of the
    // shorter table.
    const int was = int(std::min(oldCount, newCount) - 1);
    Q_EMIT dataChanged(index(was), index(was), {LastRole});
  }
  if (rescan) {
    // `widest` began at the old grid width and could only rise, so a narrower result needs a fresh
    // start from the header.
    widest = header_.natural;
    for (const Row& row : std::as_const(rows_)) widest = std::max(widest, row.natural);
  }
  setGridWidth(widest);
  if (headersDiffer) Q_EMIT headersChanged();
  if (alignmentsDiffer) Q_EMIT alignmentsChanged();
  if (newCount != oldCount) Q_EMIT countChanged();
  Q_EMIT blockChanged();
}

// A row's estimated height follows the grid's width; only the rows whose
// estimate changes are told, so a wider grid costs what it moves.
void TableModel::setGridWidth(double width) {
  if (width == gridWidth_) return;
  const double before = gridWidth_;
  gridWidth_ = width;
  const auto estimate = [](const Row& row, double grid) {
    return estimatedHeight(row.widths, row.cells.isEmpty() ? grid : grid / double(row.cells.size()));
  };
  qsizetype runStart = -1;
  // Runs one step past the last row, where `changed` is false, to close a run that reaches the
  // end. Changed rows 2, 3 and 4 go out as one signal.
  for (qsizetype r = 0; r <= rows_.size(); ++r) {
    const bool changed = r < rows_.size() && estimate(rows_.at(r), before) != estimate(rows_.at(r), width);
    if (changed && runStart < 0) runStart = r;
    if (!changed && runStart >= 0) {
      Q_EMIT dataChanged(index(int(runStart)), index(int(r - 1)), {EstimatedHeightRole});
      runStart = -1;
    }
  }
  Q_EMIT gridWidthChanged();
}

int TableModel::alignment(int column) const {
  if (column < 0 || column >= table_.alignments.size()) return 0;
  return int(table_.alignments.at(column));
}

int TableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TableModel::data(const QModelIndex& index, int role) const {
  // An invalid index, or one outside the current rows, gives an empty value before rows_ is read.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case CellsRole: return row.cells;
    case EstimatedHeightRole:
      return estimatedHeight(row.widths, row.cells.isEmpty() ? gridWidth_ : gridWidth_ / double(row.cells.size()));
    case LastRole: return index.row() == rows_.size() - 1;
    case TextWidthsRole: return QVariant::fromValue(textWidths(row));
    default: return {};
  }
}

QList<int> TableModel::alignments() const {
  QList<int> list;
  list.reserve(table_.alignments.size());
  for (qsizetype c = 0; c < table_.alignments.size(); ++c) list.append(alignment(int(c)));
  return list;
}

QHash<int, QByteArray> TableModel::roleNames() const {
  return {{CellsRole, "cells"},
          {EstimatedHeightRole, "estimatedHeight"},
          {LastRole, "last"},
          {TextWidthsRole, "textWidths"}};
}

}  // namespace zorva::content
