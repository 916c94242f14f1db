#pragma once

#include "organizations/OrganizationRecords.h"
#include "settingsviewmodel/SettingsRules.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// The settings window's sidebar: the personal pages, and while an
// organization is active a divider, its name as a header and the pages its
// role allows.
class SettingsSidebarModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { KindRole = Qt::UserRole + 1, SectionRole, TitleRole, IconRole };

  explicit SettingsSidebarModel(QObject* parent = nullptr);

  // None: no active organization.
  void setOrganization(const std::optional<ExtendedOrganizationMember>& membership);
  // The sections shown, in order.
  QList<SettingsSection> sections() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  struct Row {
    QString kind;  // "section", "divider" or "header"
    std::optional<SettingsSection> section;
    QString text;
    bool operator==(const Row&) const = default;
  };
  QList<Row> rows_;
};

}  // namespace zorva
