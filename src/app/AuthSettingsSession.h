/*
 * Declares the adapter that lets the settings code reach the session through the SettingsSession
 * interface, with AuthViewModel only forward-declared here.
 */
#pragma once

#include "settingsviewmodel/SettingsSession.h"

#include <QPointer>

namespace zorva {

class AuthViewModel;

// The settings screens' session: the app's session view model behind the
// settings' seam.
class AuthSettingsSession : public SettingsSession {
  Q_OBJECT
 public:
  explicit AuthSettingsSession(AuthViewModel& auth, QObject* parent = nullptr);

  const std::optional<User>& user() const override;
  std::optional<QString> currentOrganizationId() const override;
  QString activeAccountName() const override;
  QString accountTypeLabel() const override;
  void switchToOrganization(const QString& id) override;
  void switchToPersonal() override;
  QCoro::Task<void> refreshUserData() override;
  void logout() override;
  QCoro::Task<void> deleteAccount() override;

 private:
  // Not owned. QPointer resets itself when the view model is destroyed, which the methods test
  // before each use.
  QPointer<AuthViewModel> auth_;
};

}  // namespace zorva
