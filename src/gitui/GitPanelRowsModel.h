#pragma once

#include <QAbstractListModel>
#include <QList>

#include "gitui/GitPanelRows.h"

namespace zorva {

// The git panel's rows in one flat list, in sections (commit box, changes,
// branches, graph, GitHub account). A section is replaced on its own; rows
// that keep their key stay and change in place, so a refresh that changes one
// file touches one row and the list keeps its scroll position.
class GitPanelRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum class Section { commitBox, changes, branches, graph, github };
  Q_ENUM(Section)
  enum class Kind {
    CommitBox = static_cast<int>(gitrows::RowKind::commitBox),
    ChangesHeader = static_cast<int>(gitrows::RowKind::changesHeader),
    File = static_cast<int>(gitrows::RowKind::file),
    EmptyText = static_cast<int>(gitrows::RowKind::emptyText),
    BranchesHeader = static_cast<int>(gitrows::RowKind::branchesHeader),
    NewBranch = static_cast<int>(gitrows::RowKind::newBranch),
    Branch = static_cast<int>(gitrows::RowKind::branch),
    RemoteCaption = static_cast<int>(gitrows::RowKind::remoteCaption),
    GraphHeader = static_cast<int>(gitrows::RowKind::graphHeader),
    Commit = static_cast<int>(gitrows::RowKind::commit),
    GitHub = static_cast<int>(gitrows::RowKind::github),
  };
  Q_ENUM(Kind)
  enum Role {
    KindRole = Qt::UserRole + 1,
    KeyRole,
    TitleRole,
    DetailRole,
    IconRole,
    LetterRole,
    ColorRole,
    AuthorRole,
    DateRole,
    BadgeRole,
    HasBadgeRole,
    StagedRole,
    CurrentRole,
    RemoteRole,
    ExpandedRole,
    FirstRole,
    LastRole,
    HasWebLinkRole,
    CountRole,
    DetailsRole,
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<gitrows::Row>& rows() const { return rows_; }
  // The row with `key`, or null.
  const gitrows::Row* find(const QString& key) const;
  Q_INVOKABLE int indexOf(const QString& key) const;

  void setSection(Section section, const QList<gitrows::Row>& rows);

 Q_SIGNALS:
  void countChanged();

 private:
  QList<gitrows::Row> rows_;
  int sizes_[5] = {0, 0, 0, 0, 0};
};

}  // namespace zorva
