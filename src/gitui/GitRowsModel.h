#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QList>
#include <QVariantMap>

namespace zorva {

// A short list of plain rows for the clone forms (repositories, SSH hosts):
// each row a map whose keys are the roles named at construction. The form
// replaces the whole list; the rows carry their own keys for the actions.
class GitRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  explicit GitRowsModel(QByteArrayList roles, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<QVariantMap>& rows() const { return rows_; }
  void setRows(QList<QVariantMap> rows);

 Q_SIGNALS:
  void countChanged();

 private:
  QByteArrayList roles_;
  QList<QVariantMap> rows_;
};

}  // namespace zorva
