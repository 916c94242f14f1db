/*
 * Forwards the settings screens' calls to the application's session view model and relays its user
 * and account signals as changed. The view model is not owned: auth_ turns null once it is
 * destroyed, and from then on the getters return empty values and the actions do nothing.
 */
#include "app/AuthSettingsSession.h"

#include "app/AuthViewModel.h"

namespace zorva {

namespace {
// user() returns a reference, so its empty answer needs an object that outlives the call.
const std::optional<User> kNoUser;
}

AuthSettingsSession::AuthSettingsSession(AuthViewModel& auth, QObject* parent) : SettingsSession(parent), auth_(&auth) {
  connect(&auth, &AuthViewModel::userChanged, this, &SettingsSession::changed);
  connect(&auth, &AuthViewModel::accountChanged, this, &SettingsSession::changed);
}

const std::optional<User>& AuthSettingsSession::user() const { return auth_ ? auth_->user() : kNoUser; }

std::optional<QString> AuthSettingsSession::currentOrganizationId() const {
  return auth_ ? auth_->currentOrganizationId() : std::nullopt;
}

QString AuthSettingsSession::activeAccountName() const { return auth_ ? auth_->activeAccountName() : QString(); }
QString AuthSettingsSession::accountTypeLabel() const { return auth_ ? auth_->accountTypeLabel() : QString(); }

void AuthSettingsSession::switchToOrganization(const QString& id) {
  if (auth_) auth_->switchToOrganization(id);
}

void AuthSettingsSession::switchToPersonal() {
  if (auth_) auth_->switchToPersonal();
}

QCoro::Task<void> AuthSettingsSession::refreshUserData() {
  if (QPointer<AuthViewModel> auth = auth_) co_await auth->refreshUserData();
}

void AuthSettingsSession::logout() {
  if (auth_) auth_->logout();
}

QCoro::Task<void> AuthSettingsSession::deleteAccount() {
  // An error thrown by the deletion passes on to whoever awaits this task.
  if (QPointer<AuthViewModel> auth = auth_) co_await auth->deleteAccount();
}

}  // namespace zorva
