/*
 * Narrows the source list to the rows whose name matches the query, with the comparison itself
 * left to projectview::matchesSearch. A new query runs filterAcceptsRow over the source again, and
 * the proxy's own structural signals are passed on as countChanged so that bindings to count stay
 * current.
 */
#include "projectsviewmodel/ProjectSearchModel.h"

#include "projectsviewmodel/ProjectListModel.h"
#include "projectsviewmodel/ProjectPresentation.h"

namespace zorva {

ProjectSearchModel::ProjectSearchModel(QObject* parent) : QSortFilterProxyModel(parent) {
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(this, signal, this, &ProjectSearchModel::countChanged);
  connect(this, &QAbstractItemModel::modelReset, this, &ProjectSearchModel::countChanged);
  connect(this, &QAbstractItemModel::layoutChanged, this, &ProjectSearchModel::countChanged);
}

void ProjectSearchModel::setQuery(const QString& query) {
  if (query_ == query) return;
  query_ = query;
  // Filters the source rows again in one pass.
  invalidateFilter();
  Q_EMIT queryChanged();
  // Sent even when the number of matches stays the same, so listeners may be called without a
  // change.
  Q_EMIT countChanged();
}

bool ProjectSearchModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (query_.isEmpty() || sourceParent.isValid()) return true;
  // A ProjectListModel is read directly, without a QVariant for each name; another source is asked
  // through NameRole.
  const auto* projects = qobject_cast<const ProjectListModel*>(sourceModel());
  if (projects) return projectview::matchesSearch(projects->projects().at(sourceRow).name, query_);
  return projectview::matchesSearch(sourceModel()->index(sourceRow, 0).data(ProjectListModel::NameRole).toString(),
                                    query_);
}

}  // namespace zorva
