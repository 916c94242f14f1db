/*
 * Watches one row of a model and tells its owner when to read the row again. A dataChanged range
 * that misses the row is filtered out; a reset, a new model or a new row counts as a change.
 */
#include "RowSource.h"

namespace zorva::ui {

void RowSource::setModel(QAbstractItemModel* model) {
  if (model == model_) return;
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
      if (row_ >= from.row() && row_ <= to.row()) Q_EMIT changed();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &RowSource::changed);
  }
  Q_EMIT moved();
  Q_EMIT changed();
}

void RowSource::setRow(int row) {
  if (row == row_) return;
  row_ = row;
  Q_EMIT moved();
  Q_EMIT changed();
}

std::optional<QVariant> RowSource::value(const char* role) const {
  if (!model_ || row_ < 0 || row_ >= model_->rowCount()) return std::nullopt;
  const int key = model_->roleNames().key(role, -1);
  // A role the model does not name gives -1 and so no value.
  if (key < 0) return std::nullopt;
  return model_->data(model_->index(row_, 0), key);
}

}  // namespace zorva::ui
