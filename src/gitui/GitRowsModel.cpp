/*
 * Serves a list of maps to views, turning each role number into a map key, and replaces the list
 * only as a whole.
 */
#include "gitui/GitRowsModel.h"

namespace zorva {

GitRowsModel::GitRowsModel(QByteArrayList roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {}

int GitRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant GitRowsModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  // Undoes the numbering in roleNames(): UserRole + 3 gives index 2, while DisplayRole gives -257
  // and so no value.
  const int at = role - Qt::UserRole - 1;
  if (at < 0 || at >= roles_.size()) return {};
  return rows_.at(index.row()).value(QString::fromLatin1(roles_.at(at)));
}

QHash<int, QByteArray> GitRowsModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < roles_.size(); ++i) names.insert(Qt::UserRole + 1 + i, roles_.at(i));
  return names;
}

void GitRowsModel::setRows(QList<QVariantMap> rows) {
  if (rows == rows_) return;
  // Compared before the move below, which overwrites the old size.
  const bool countChanges = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (countChanges) Q_EMIT countChanged();
}

}  // namespace zorva
