/*
 * Turns a new slice count into the row signals of a list model.
 */
#include "SliceRows.h"

namespace zorva::ui {

SliceRows::SliceRows(QObject* parent) : QAbstractListModel(parent), source_(new RowSource(this)) {
  connect(source_, &RowSource::changed, this, [this] { readSource(); });
}

void SliceRows::showSlices(qsizetype firstChanged, int count) {
  if (count < count_) {
    beginRemoveRows({}, count, count_ - 1);
    count_ = count;
    endRemoveRows();
  }
  // Comes after the removal so the range ends at a surviving row: going from 5 rows to 3 with
  // slice 2 changed signals row 2 alone.
  if (firstChanged < count_) Q_EMIT dataChanged(index(int(firstChanged)), index(count_ - 1));
  if (count > count_) {
    beginInsertRows({}, count_, count - 1);
    count_ = count;
    endInsertRows();
  }
}

}  // namespace zorva::ui
