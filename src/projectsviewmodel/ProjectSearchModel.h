#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace zorva {

class ProjectListModel;

// The projects list as the search leaves it: only the projects whose name
// holds the query (case-insensitive; an empty query keeps all), in the
// list's own order. The view builds rows for the matches alone, so a search
// among thousands of projects costs what its matches cost to show.
class ProjectSearchModel : public QSortFilterProxyModel {
  Q_OBJECT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  explicit ProjectSearchModel(QObject* parent = nullptr);

  QString query() const { return query_; }
  void setQuery(const QString& query);
  int count() const { return rowCount(); }

 Q_SIGNALS:
  void queryChanged();
  void countChanged();

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString query_;
};

}  // namespace zorva
