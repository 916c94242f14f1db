#pragma once

#include "auth/User.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// The account switcher's rows: the personal account first, then one row per
// membership that gives access, in the user record's order. The selected row
// is the current account; none is selected when the current organization is
// not among the memberships.
class AccountRowsModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ rowCountValue NOTIFY countChanged)
 public:
  enum Role { KindRole = Qt::UserRole + 1, MembershipIdRole, OrganizationIdRole, NameRole, RoleLabelRole, SelectedRole };

  using QAbstractListModel::QAbstractListModel;

  void update(const std::optional<User>& user, const std::optional<QString>& currentOrganizationId);
  int rowCountValue() const { return static_cast<int>(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  struct Row {
    bool personal = false;
    QString membershipId;
    QString organizationId;
    QString name;
    QString roleLabel;
    bool selected = false;
    bool operator==(const Row&) const = default;
  };
  QList<Row> rows_;
};

}  // namespace zorva
