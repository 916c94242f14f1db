/*
 * Holds the organization's members as list rows and filters them by e-mail. setMembers either
 * patches changed rows or resets the list, and stores a folded e-mail with each row.
 * MemberSearchModel sits on top as a proxy and compares its folded search text with that stored
 * key, so both sides must be folded by the same function.
 */
#include "settingsviewmodel/OrganizationMembersModel.h"

#include "settingsviewmodel/SettingsRules.h"

#include <QLocale>

namespace zorva {

void OrganizationMembersModel::setMembers(const QList<OrganizationMember>& members, bool viewerCanManage) {
  // A change of viewerCanManage affects the menu roles of all rows, so it takes the reset path
  // even when the members are the same.
  bool sameIds = members.size() == rows_.size() && viewerCanManage == viewerCanManage_;
  // The loop runs only while sameIds holds, which begins with equal sizes, so rows_.at(i) stays in
  // range. Order matters: the same two members swapped lead to a reset.
  for (qsizetype i = 0; sameIds && i < members.size(); ++i) sameIds = members.at(i).id == rows_.at(i).member.id;
  if (sameIds) {
    for (qsizetype i = 0; i < members.size(); ++i) {
      if (members.at(i) == rows_.at(i).member) continue;
      rows_[i] = {members.at(i), MemberSearchModel::fold(members.at(i).email)};
      const QModelIndex changed = index(static_cast<int>(i));
      // Without a role list, dataChanged tells views that any role of the row may have changed.
      Q_EMIT dataChanged(changed, changed);
    }
    return;
  }
  const int before = count();
  beginResetModel();
  viewerCanManage_ = viewerCanManage;
  rows_.clear();
  rows_.reserve(members.size());
  for (const auto& m : members) rows_.append({m, MemberSearchModel::fold(m.email)});
  endResetModel();
  // A reset does not emit countChanged by itself; replacing three members with three others leaves
  // the count property silent.
  if (before != count()) Q_EMIT countChanged();
}

// The pointer refers into rows_ and belongs to the model; do not keep it across setMembers, which
// may replace the rows. An unknown id gives null.
const OrganizationMember* OrganizationMembersModel::member(const QString& id) const {
  for (const auto& row : rows_)
    if (row.member.id == id) return &row.member;
  return nullptr;
}

int OrganizationMembersModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant OrganizationMembersModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_.at(index.row());
  const OrganizationMember& m = row.member;
  switch (role) {
    case IdRole: return m.id;
    case Qt::DisplayRole:
    case EmailRole: return m.email;
    case InitialRole: return settingsrules::memberInitial(m.email);
    case NameLineRole: return settingsrules::memberNameLine(m.email);
    case RoleKeyRole: return settingsrules::roleKey(m.role);
    case RoleLabelRole: return settingsrules::roleLabel(m.role);
    case RoleRawRole: return toJsonText(m.role);
    // The menu roles are worked out on each read from the stored viewer flag and the member's
    // role, so no row holds a copy that could go stale.
    case ShowsMenuRole: return settingsrules::memberMenu(viewerCanManage_, m.role).shown;
    case CanResendRole: return settingsrules::memberMenu(viewerCanManage_, m.role).resendInvite;
    case CanMakeAdminRole: return settingsrules::memberMenu(viewerCanManage_, m.role).makeAdmin;
    case CanMakeMemberRole: return settingsrules::memberMenu(viewerCanManage_, m.role).makeMember;
    case SearchKeyRole: return row.searchKey;
    default: return {};
  }
}

QHash<int, QByteArray> OrganizationMembersModel::roleNames() const {
  return {{IdRole, "memberId"},         {EmailRole, "email"},           {InitialRole, "initial"},
          {NameLineRole, "nameLine"},   {RoleKeyRole, "roleKey"},       {RoleLabelRole, "roleLabel"},
          {RoleRawRole, "roleRaw"},     {ShowsMenuRole, "showsMenu"},   {CanResendRole, "canResend"},
          {CanMakeAdminRole, "canMakeAdmin"}, {CanMakeMemberRole, "canMakeMember"}, {SearchKeyRole, "searchKey"}};
}

MemberSearchModel::MemberSearchModel(QObject* parent) : QSortFilterProxyModel(parent) {
  // These two signals have the same signature and fit one loop; modelReset and layoutChanged
  // differ and are connected separately.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(this, signal, this, &MemberSearchModel::countChanged);
  connect(this, &QAbstractItemModel::modelReset, this, &MemberSearchModel::countChanged);
  connect(this, &QAbstractItemModel::layoutChanged, this, &MemberSearchModel::countChanged);
}

QString MemberSearchModel::fold(const QString& text) { return QLocale().toLower(text); }

void MemberSearchModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  // The folded text must be set before the filter is invalidated, because that runs
  // filterAcceptsRow again. Typing "ANN" gives "ann", which matches a key containing "joanna".
  folded_ = fold(text);
  invalidateRowsFilter();
  Q_EMIT searchChanged();
  Q_EMIT countChanged();
}

bool MemberSearchModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (search_.isEmpty()) return true;
  // sourceRow counts rows of the source model, so the index must come from there and not from this
  // proxy.
  const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
  return index.data(OrganizationMembersModel::SearchKeyRole).toString().contains(folded_);
}

}  // namespace zorva
