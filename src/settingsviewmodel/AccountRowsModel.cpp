/*
 * Builds a fresh row list on each update and compares it with the stored one, so that views get
 * the narrowest signal that fits. If the same memberships stand in the same order, only differing
 * rows are announced; otherwise the model resets. Views then read the stored rows through the role
 * table.
 */
#include "settingsviewmodel/AccountRowsModel.h"

#include "settingsviewmodel/SettingsRules.h"

namespace zorva {

void AccountRowsModel::update(const std::optional<User>& user, const std::optional<QString>& currentOrganizationId) {
  QList<Row> rows;
  // Stays unselected while an organization is set, even when there is no user and this is the only
  // row.
  rows.append({true, {}, {}, QStringLiteral("Личный аккаунт"), {}, !currentOrganizationId.has_value()});
  if (user) {
    for (const auto& membership : user->validOrganizations())
      rows.append({false, membership.id, membership.organizationId, membership.organizationName(),
                   settingsrules::roleLabel(membership.role),
                   currentOrganizationId && *currentOrganizationId == membership.organizationId});
  }
  if (rows.size() == rows_.size()) {
    // A switch moves the mark: only the rows that change are touched.
    bool sameRows = true;
    // Compared by position, so a mere reordering also ends in a reset.
    for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
      sameRows = rows.at(i).organizationId == rows_.at(i).organizationId && rows.at(i).membershipId == rows_.at(i).membershipId;
    if (sameRows) {
      // Moving from the personal account to the second of two organizations signals rows 0 and 2;
      // row 1 is equal and skipped. A changed name or role label also lands here.
      for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == rows_.at(i)) continue;
        rows_[i] = rows.at(i);
        Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
      }
      return;
    }
  }
  // Taken before the assignment below makes both sizes equal.
  const bool countChanges = rows.size() != rows_.size();
  beginResetModel();
  rows_ = rows;
  endResetModel();
  if (countChanges) Q_EMIT countChanged();
}

int AccountRowsModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AccountRowsModel::data(const QModelIndex& index, int role) const {
  // Keeps the row within range for at().
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_.at(index.row());
  switch (role) {
    case KindRole: return row.personal ? QStringLiteral("personal") : QStringLiteral("organization");
    case MembershipIdRole: return row.membershipId;
    case OrganizationIdRole: return row.organizationId;
    case Qt::DisplayRole:
    case NameRole: return row.name;
    case RoleLabelRole: return row.roleLabel;
    case SelectedRole: return row.selected;
    default: return {};
  }
}

QHash<int, QByteArray> AccountRowsModel::roleNames() const {
  return {{KindRole, "kind"}, {MembershipIdRole, "membershipId"}, {OrganizationIdRole, "organizationId"},
          {NameRole, "name"}, {RoleLabelRole, "roleLabel"},      {SelectedRole, "selected"}};
}

}  // namespace zorva
