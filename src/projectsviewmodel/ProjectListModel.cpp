/*
 * Holds two flat lists, projects and documents, as copies of the records and serves their fields
 * to views by role. Changes go through the setters, which wrap them in the begin/end calls or the
 * dataChanged that attached views and proxies rely on, and countChanged follows once the rows have
 * settled. The project list can be reset whole or edited row by row, while the document list is
 * replaced only as a whole, and only when its contents differ.
 */
#include "projectsviewmodel/ProjectListModel.h"

#include "projectsviewmodel/ProjectPresentation.h"

#include <algorithm>

namespace zorva {

// ---- ProjectListModel ----

ProjectListModel::ProjectListModel(QObject* parent) : QAbstractListModel(parent) {}

int ProjectListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(projects_.size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
  // An index that is out of range, nested or from another model gives an empty QVariant here, so
  // at() below stays within the list.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Project& p = projects_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return p.name;
    case IdRole:
      return QVariant::fromValue(p.id);
    case DescriptionRole:
      return p.description.value_or(QString());
    case CreatedAtRole:
      return p.createdAt;
    case ProjectRole:
      return projectToVariant(p);
    default:
      return {};
  }
}

QHash<int, QByteArray> ProjectListModel::roleNames() const {
  return {{IdRole, "projectId"},
          {NameRole, "name"},
          {DescriptionRole, "description"},
          {CreatedAtRole, "createdAt"},
          {ProjectRole, "project"}};
}

// Linear scan that stops at the first match and gives -1 when the id is absent. Later entries with
// the same id are not seen here, though removeId takes them too.
int ProjectListModel::indexOfId(qint64 id) const {
  for (qsizetype i = 0; i < projects_.size(); ++i)
    if (projects_.at(i).id == id) return static_cast<int>(i);
  return -1;
}

// Resets even when the new list equals the old one, so views rebuild their rows; loadProjects
// compares the contents first for that reason.
void ProjectListModel::setProjects(const QList<Project>& projects) {
  const int before = count();
  beginResetModel();
  projects_ = projects;
  endResetModel();
  if (count() != before) Q_EMIT countChanged();
}

void ProjectListModel::insertAt(int row, const Project& project) {
  // Row 9 in a list of 3 becomes 3 and appends; a negative row goes to the front.
  row = std::clamp(row, 0, count());
  beginInsertRows({}, row, row);
  projects_.insert(row, project);
  endInsertRows();
  Q_EMIT countChanged();
}

// An out-of-range row is ignored, not clamped as in insertAt. dataChanged carries no role list,
// which tells views that any role may have changed.
void ProjectListModel::replaceAt(int row, const Project& project) {
  if (row < 0 || row >= count()) return;
  projects_[row] = project;
  Q_EMIT dataChanged(index(row), index(row));
}

int ProjectListModel::removeId(qint64 id) {
  int removed = 0;
  // Runs from the end so that a removal does not shift the rows still to be checked. Matches need
  // not be adjacent, so each gets its own remove notice.
  for (int row = count() - 1; row >= 0; --row) {
    if (projects_.at(row).id != id) continue;
    beginRemoveRows({}, row, row);
    projects_.removeAt(row);
    endRemoveRows();
    ++removed;
  }
  if (removed) Q_EMIT countChanged();
  return removed;
}

QVariantMap ProjectListModel::get(int row) const {
  if (row < 0 || row >= count()) return {};
  return projectToVariant(projects_.at(row));
}

QVariantMap ProjectListModel::projectToVariant(const Project& project) {
  QVariantMap map = project.toJson().toVariantMap();
  // Ids stay integers in QML (the JSON form would make them doubles).
  map.insert(QStringLiteral("id"), QVariant::fromValue(project.id));
  return map;
}

// ---- ProjectDocumentListModel ----

ProjectDocumentListModel::ProjectDocumentListModel(QObject* parent) : QAbstractListModel(parent) {}

int ProjectDocumentListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(documents_.size());
}

QVariant ProjectDocumentListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ProjectDocument& d = documents_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case NameRole:
      return d.name;
    case IdRole:
      return QVariant::fromValue(d.id);
    case UrlRole:
      return d.url;
    case MimetypeRole:
      return d.mimetype.value_or(QString());
    case SizeRole:
      return QVariant::fromValue(d.size.value_or(0));
    case TokensRole:
      return QVariant::fromValue(d.tokens);
    case PageIconRole:
      return projectview::pageFileIcon(d.mimetype);
    case SheetIconRole:
      return projectview::sheetFileIcon(d.mimetype);
    case SizeTextRole:
      // An unknown size and a size of 0 both give empty text, where SizeRole gives 0 for both.
      return d.size && *d.size > 0 ? projectview::fileSizeText(*d.size) : QString();
    default:
      return {};
  }
}

QHash<int, QByteArray> ProjectDocumentListModel::roleNames() const {
  return {{IdRole, "documentId"},     {NameRole, "name"},         {UrlRole, "url"},
          {MimetypeRole, "mimetype"}, {SizeRole, "size"},         {TokensRole, "tokens"},
          {PageIconRole, "pageIcon"}, {SheetIconRole, "sheetIcon"}, {SizeTextRole, "sizeText"}};
}

void ProjectDocumentListModel::setDocuments(const QList<ProjectDocument>& documents) {
  // Compared position by position through the JSON form, so a mere reorder counts as a change.
  // Unequal lengths skip the loop, and the first difference ends it.
  bool same = documents.size() == documents_.size();
  for (qsizetype i = 0; same && i < documents.size(); ++i) same = documents.at(i).toJson() == documents_.at(i).toJson();
  if (same) return;
  const int before = count();
  beginResetModel();
  documents_ = documents;
  endResetModel();
  if (count() != before) Q_EMIT countChanged();
}

}  // namespace zorva
