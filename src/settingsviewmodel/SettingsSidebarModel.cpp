/*
 * Lays the sidebar out as one flat list of rows, built whole from the membership it is given and
 * read by views through the roles. Only page rows carry a section; the divider and header answer
 * the section and icon roles with empty texts.
 */
#include "settingsviewmodel/SettingsSidebarModel.h"

namespace zorva {

SettingsSidebarModel::SettingsSidebarModel(QObject* parent) : QAbstractListModel(parent) { setOrganization(std::nullopt); }

void SettingsSidebarModel::setOrganization(const std::optional<ExtendedOrganizationMember>& membership) {
  QList<Row> rows;
  for (SettingsSection s : settingsrules::personalSections())
    rows.append({QStringLiteral("section"), s, settingsrules::sectionTitle(s)});
  if (membership) {
    rows.append({QStringLiteral("divider"), std::nullopt, {}});
    rows.append({QStringLiteral("header"), std::nullopt, settingsrules::organizationHeader(membership->organization.name)});
    for (SettingsSection s : settingsrules::organizationSections(membership->role))
      rows.append({QStringLiteral("section"), s, settingsrules::sectionTitle(s)});
  }
  // An unchanged list stops here, so a session change that alters no row does not reset the model
  // and make attached views start over.
  if (rows == rows_) return;
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

QList<SettingsSection> SettingsSidebarModel::sections() const {
  QList<SettingsSection> out;
  // Divider and header are skipped, so positions here are not row numbers: after six personal
  // pages, the first organization page is at 6 here but at row 8.
  for (const auto& row : rows_)
    if (row.section) out.append(*row.section);
  return out;
}

int SettingsSidebarModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SettingsSidebarModel::data(const QModelIndex& index, int role) const {
  // Child and out-of-range indexes end here, which keeps the at() below within rows_.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_.at(index.row());
  switch (role) {
    case KindRole: return row.kind;
    case SectionRole: return row.section ? settingsrules::sectionId(*row.section) : QString();
    case Qt::DisplayRole:
    case TitleRole: return row.text;
    case IconRole: return row.section ? settingsrules::sectionIcon(*row.section) : QString();
    default: return {};
  }
}

QHash<int, QByteArray> SettingsSidebarModel::roleNames() const {
  return {{KindRole, "kind"}, {SectionRole, "section"}, {TitleRole, "title"}, {IconRole, "icon"}};
}

}  // namespace zorva
