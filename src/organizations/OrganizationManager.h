#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace zorva {

class UserDefaults;
struct ExtendedOrganizationMember;

// In whose name the user works: the personal account or one organization.
// The only writer of "currentOrganizationId"; every real change of account is
// announced with organizationDidChange after the key is updated. Only ids the
// API client sends are taken, so the screens, the caches and the requests
// always name the same account.
class OrganizationManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isOrganizationAccount READ isOrganizationAccount NOTIFY currentOrganizationIdChanged)
 public:
  static inline const QString currentOrgIdKey = QStringLiteral("currentOrganizationId");

  static OrganizationManager& shared();
  explicit OrganizationManager(UserDefaults& defaults, QObject* parent = nullptr);

  const std::optional<QString>& currentOrganizationId() const { return currentOrganizationId_; }
  QString currentOrganizationIdText() const { return currentOrganizationId_.value_or(QString()); }
  bool isOrganizationAccount() const { return currentOrganizationId_.has_value(); }
  bool isPersonalAccount() const { return !currentOrganizationId_.has_value(); }

  void switchToOrganization(const QString& id);
  void switchToPersonal();
  // `validOrganizations`: the signed-in user's memberships that grant access.
  bool validateAccess(const QList<ExtendedOrganizationMember>& validOrganizations);
  std::optional<ExtendedOrganizationMember> getActiveOrganization(
      const QList<ExtendedOrganizationMember>& validOrganizations) const;
  void reset();

 Q_SIGNALS:
  // Every assignment, also of the value already held.
  void currentOrganizationIdChanged();

 private:
  void assign(std::optional<QString> id);
  void postChange();

  UserDefaults& defaults_;
  std::optional<QString> currentOrganizationId_;
};

}  // namespace zorva
