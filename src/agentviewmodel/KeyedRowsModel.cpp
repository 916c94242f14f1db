/*
 * Updates a list by comparing row keys with the previous list: matching rows at both ends stay in
 * place, and the span between them is removed and inserted anew, so views keep their items outside
 * that span.
 */
#include "agentviewmodel/KeyedRowsModel.h"

#include <algorithm>

namespace zorva {

namespace {
const QString kKey = QStringLiteral("key");
}

KeyedRowsModel::KeyedRowsModel(const QList<QByteArray>& roles, QObject* parent) : QAbstractListModel(parent) {
  int role = Qt::UserRole + 1;
  // With roles "key" and "text", key gets UserRole + 1 and text UserRole + 2: the repeated key is
  // skipped and uses up no number.
  roleNames_.insert(role++, QByteArrayLiteral("key"));
  for (const QByteArray& name : roles)
    if (name != "key") roleNames_.insert(role++, name);
}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const auto name = roleNames_.constFind(role);
  if (name == roleNames_.cend()) return {};
  return rows_.at(index.row()).value(QString::fromLatin1(name.value()));
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const { return roleNames_; }

void KeyedRowsModel::setRows(const QList<QVariantMap>& rows) {
  const qsizetype before = rows_.size();
  // Old keys A B C D and new keys A X D give head 1 and tail 1: rows 1 to 2 are removed, then X is
  // inserted at 1.
  const auto [head, tail] = sharedEnds(rows_, rows, [](const QVariantMap& row) { return row.value(kKey); });

  // The shared start: changed rows announce their change.
  for (qsizetype i = 0; i < head; ++i) {
    if (rows_.at(i) == rows.at(i)) continue;
    rows_[i] = rows.at(i);
    const QModelIndex at = index(int(i));
    Q_EMIT dataChanged(at, at);
  }
  // The middle: the old rows go, the new ones come.
  const qsizetype oldMiddle = rows_.size() - head - tail;
  const qsizetype newMiddle = rows.size() - head - tail;
  if (oldMiddle > 0) {
    beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
    rows_.remove(head, oldMiddle);
    endRemoveRows();
  }
  if (newMiddle > 0) {
    beginInsertRows({}, int(head), int(head + newMiddle - 1));
    for (qsizetype i = 0; i < newMiddle; ++i) rows_.insert(head + i, rows.at(head + i));
    endInsertRows();
  }
  // The shared end.
  for (qsizetype i = rows.size() - tail; i < rows.size(); ++i) {
    // The middle is already replaced, so both lists have the same length and one index fits both.
    if (rows_.at(i) == rows.at(i)) continue;
    rows_[i] = rows.at(i);
    const QModelIndex at = index(int(i));
    Q_EMIT dataChanged(at, at);
  }
  if (before != rows_.size()) Q_EMIT countChanged();
}

}  // namespace zorva
