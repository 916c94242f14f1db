/*
 * Keeps the account in use as an optional organization id, in memory and in the user defaults,
 * where no value means the personal account. Each switch sets the member and emits its signal
 * through assign, then updates the stored key, and posts the notification last and only if the
 * account differs. Directly connected handlers of the signal therefore run before the stored key
 * changes.
 */
#include "organizations/OrganizationManager.h"

#include "api/APIClient.h"
#include "organizations/OrganizationRecords.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

namespace zorva {

OrganizationManager& OrganizationManager::shared() {
  static OrganizationManager* manager = [] {
    auto* m = new OrganizationManager(UserDefaults::standard());
    // The first call may come from another thread; the move gives the object the application's
    // thread, where its queued slots then run. The object is never deleted, so it stays usable
    // during static destruction.
    if (QCoreApplication::instance()) m->moveToThread(QCoreApplication::instance()->thread());
    return m;
  }();
  return *manager;
}

OrganizationManager::OrganizationManager(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
  currentOrganizationId_ = defaults_.string(currentOrgIdKey);
  if (currentOrganizationId_ && !APIClient::isPlainIdentifier(*currentOrganizationId_)) {
    // The API client would send no organization for it: the account in use is the personal one.
    logLine(QStringLiteral("⚠️ [OrganizationManager] Stored organization id is not an identifier; using the personal account"));
    currentOrganizationId_.reset();
    defaults_.remove(currentOrgIdKey);
  }
  logLine(u"🏢 [OrganizationManager] Loaded org ID: %1", currentOrganizationId_.value_or(QStringLiteral("personal")));
}

void OrganizationManager::assign(std::optional<QString> id) {
  currentOrganizationId_ = std::move(id);
  Q_EMIT currentOrganizationIdChanged();
}

void OrganizationManager::postChange() {
  logLine(QStringLiteral("🏢 [OrganizationManager] Posting organizationDidChange notification"));
  NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
}

void OrganizationManager::switchToOrganization(const QString& id) {
  if (!APIClient::isPlainIdentifier(id)) {
    // Requests would drop it and go to another account than the screen names.
    logLine(QStringLiteral("⚠️ [OrganizationManager] Refused an organization id that is not an identifier"));
    return;
  }
  // A copy, since assign overwrites the member. Switching to the id already held still emits the
  // signal and stores the key, but posts no notification.
  const auto previous = currentOrganizationId_;
  logLine(u"🏢 [OrganizationManager] Switching to organization: %1", id);
  assign(id);
  defaults_.set(currentOrgIdKey, id);
  if (previous && *previous == id) return;
  postChange();
}

void OrganizationManager::switchToPersonal() {
  const bool hadOrganization = currentOrganizationId_.has_value();
  logLine(QStringLiteral("🏢 [OrganizationManager] Switching to personal account"));
  assign(std::nullopt);
  defaults_.remove(currentOrgIdKey);
  if (hadOrganization) postChange();
}

// Pass the complete list: with an organization in use, an empty one counts as lost access. A false
// result means the switch to the personal account has already been made.
bool OrganizationManager::validateAccess(const QList<ExtendedOrganizationMember>& validOrganizations) {
  if (!currentOrganizationId_) return true;
  for (const auto& membership : validOrganizations)
    if (membership.organizationId == *currentOrganizationId_) return true;
  logLine(u"⚠️ [OrganizationManager] User no longer has access to org %1, switching to personal",
          *currentOrganizationId_);
  switchToPersonal();
  return false;
}

std::optional<ExtendedOrganizationMember> OrganizationManager::getActiveOrganization(
    const QList<ExtendedOrganizationMember>& validOrganizations) const {
  if (!currentOrganizationId_) return std::nullopt;
  for (const auto& membership : validOrganizations)
    if (membership.organizationId == *currentOrganizationId_) return membership;
  return std::nullopt;
}

// Clears the same state as switchToPersonal but posts no organizationDidChange, even if an
// organization was in use; only currentOrganizationIdChanged is emitted.
void OrganizationManager::reset() {
  logLine(QStringLiteral("🏢 [OrganizationManager] Resetting organization context"));
  assign(std::nullopt);
  defaults_.remove(currentOrgIdKey);
}

}  // namespace zorva
