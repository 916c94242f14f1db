#pragma once

#include "organizations/OrganizationRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

namespace zorva {

// The members of the active organization, one row each in the order of the
// record, with what a row shows and which menu items it offers. A refresh
// that keeps the same members in the same order changes only the rows whose
// record changed.
class OrganizationMembersModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    EmailRole,
    InitialRole,
    NameLineRole,
    RoleKeyRole,
    RoleLabelRole,
    RoleRawRole,
    ShowsMenuRole,
    CanResendRole,
    CanMakeAdminRole,
    CanMakeMemberRole,
    SearchKeyRole,
  };

  using QAbstractListModel::QAbstractListModel;

  void setMembers(const QList<OrganizationMember>& members, bool viewerCanManage);
  int count() const { return static_cast<int>(rows_.size()); }
  const OrganizationMember* member(const QString& id) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  struct Row {
    OrganizationMember member;
    QString searchKey;  // the e-mail folded once, so a keystroke compares without folding
  };
  QList<Row> rows_;
  bool viewerCanManage_ = false;
};

// The members whose e-mail contains the search text, ignoring case, in the
// record's order. The text is used as typed: blanks count.
class MemberSearchModel : public QSortFilterProxyModel {
  Q_OBJECT
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  explicit MemberSearchModel(QObject* parent = nullptr);
  QString search() const { return search_; }
  void setSearch(const QString& text);
  int count() const { return rowCount(); }

  // How a text is folded for the search (the user's locale's lower case).
  static QString fold(const QString& text);

 Q_SIGNALS:
  void searchChanged();
  void countChanged();

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString search_;
  QString folded_;
};

}  // namespace zorva
