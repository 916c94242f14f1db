#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <algorithm>

namespace zorva {

// How many entries two lists share at their start and, after that, at their
// end, compared by `key`: what a list given again can keep in place.
struct SharedEnds {
  qsizetype head = 0;
  qsizetype tail = 0;
};
template <typename T, typename Key>
SharedEnds sharedEnds(const QList<T>& before, const QList<T>& after, Key key) {
  SharedEnds ends;
  const qsizetype shortest = std::min(before.size(), after.size());
  while (ends.head < shortest && key(before.at(ends.head)) == key(after.at(ends.head))) ++ends.head;
  while (ends.tail < shortest - ends.head &&
         key(before.at(before.size() - 1 - ends.tail)) == key(after.at(after.size() - 1 - ends.tail)))
    ++ends.tail;
  return ends;
}

// A list of rows, each a map of named values with a stable "key", whose
// views are kept when the list is given again: rows that stay keep their
// items (changed ones announce a change), new rows are inserted and gone ones
// removed. The agent's views rebuild their row lists from the view model at
// every change; this makes the view's work proportional to what changed (an
// open tool call stays open while text streams in after it).
class KeyedRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  // `roles`: the names the rows' values are read by; "key" is always one.
  explicit KeyedRowsModel(const QList<QByteArray>& roles, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<QVariantMap>& rows() const { return rows_; }
  // Makes the list equal to `rows`. The rows both lists share at their start
  // and at their end are kept in place; what lies between is replaced.
  void setRows(const QList<QVariantMap>& rows);

 Q_SIGNALS:
  void countChanged();

 private:
  QHash<int, QByteArray> roleNames_;
  QList<QVariantMap> rows_;
};

}  // namespace zorva
