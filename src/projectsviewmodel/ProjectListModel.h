#pragma once

#include "projects/ProjectRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace zorva {

// The project list as the screens show it. A load replaces it as a whole;
// creating, renaming and deleting touch one row.
class ProjectListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, DescriptionRole, CreatedAtRole, ProjectRole };

  explicit ProjectListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const QList<Project>& projects() const { return projects_; }
  int count() const { return static_cast<int>(projects_.size()); }
  int indexOfId(qint64 id) const;

  void setProjects(const QList<Project>& projects);  // one reset
  void insertAt(int row, const Project& project);
  void replaceAt(int row, const Project& project);
  int removeId(qint64 id);  // every entry with that id
  Q_INVOKABLE QVariantMap get(int row) const;

  static QVariantMap projectToVariant(const Project& project);

 Q_SIGNALS:
  void countChanged();

 private:
  QList<Project> projects_;
};

// A project's documents, as the files card and the files sheet list them.
class ProjectDocumentListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    NameRole,
    UrlRole,
    MimetypeRole,
    SizeRole,
    TokensRole,
    PageIconRole,
    SheetIconRole,
    // The size as the page and the files sheet both show it.
    SizeTextRole
  };

  explicit ProjectDocumentListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(documents_.size()); }
  const QList<ProjectDocument>& documents() const { return documents_; }
  // Replaces the list when any document differs (one reset).
  void setDocuments(const QList<ProjectDocument>& documents);

 Q_SIGNALS:
  void countChanged();

 private:
  QList<ProjectDocument> documents_;
};

}  // namespace zorva
