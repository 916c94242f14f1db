/*
 * Looks for the current organization's id among the user's valid memberships, giving none for a
 * personal account, a missing user or no match.
 */
#include "settingsviewmodel/SettingsSession.h"

namespace zorva {

std::optional<ExtendedOrganizationMember> SettingsSession::activeOrganization() const {
  const auto id = currentOrganizationId();
  if (!id || !user()) return std::nullopt;
  for (const auto& membership : user()->validOrganizations())
    if (membership.organizationId == *id) return membership;
  return std::nullopt;
}

}  // namespace zorva
