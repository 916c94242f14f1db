#pragma once

#include "auth/User.h"
#include "organizations/OrganizationRecords.h"

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// What the settings screens use of the signed-in session: the user record,
// the current account and the account operations. The app's session view
// model stands behind it; tests put a small fake there.
class SettingsSession : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual const std::optional<User>& user() const = 0;
  // None for the personal account.
  virtual std::optional<QString> currentOrganizationId() const = 0;
  virtual QString activeAccountName() const = 0;
  virtual QString accountTypeLabel() const = 0;
  virtual void switchToOrganization(const QString& id) = 0;
  virtual void switchToPersonal() = 0;
  // Never throws; a failure leaves the user record as it was.
  virtual QCoro::Task<void> refreshUserData() = 0;
  virtual void logout() = 0;
  // DELETE "/user" then sign-out; throws the API client's errors.
  virtual QCoro::Task<void> deleteAccount() = 0;

  // The membership of the current organization among the user's valid ones.
  std::optional<ExtendedOrganizationMember> activeOrganization() const;

 Q_SIGNALS:
  // The user record or the current account changed.
  void changed();
};

}  // namespace zorva
