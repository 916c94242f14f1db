/*
 * Maps the account record to and from JSON, and derives from it the name to show and the
 * memberships that count.
 */
#include "auth/User.h"

namespace zorva {

QString User::displayName() const {
  // A last name counts only beside a first name: with just lastName "Lee" and an email, the email
  // is shown.
  if (firstName) return lastName ? *firstName + QLatin1Char(' ') + *lastName : *firstName;
  if (email) return *email;
  return QStringLiteral("User");
}

QList<ExtendedOrganizationMember> User::validOrganizations() const {
  QList<ExtendedOrganizationMember> valid;
  // An absent list gives the same empty result as a list without any access, so hasOrganizations()
  // is false for both.
  if (!organizationMembers) return valid;
  for (const auto& m : *organizationMembers)
    if (m.hasAccess()) valid.append(m);
  return valid;
}

// The keys here and in toJson() must stay the same, or a written account would not read back
// equal.
User User::fromJson(const json::Object& o) {
  User u;
  u.id = o.required<QString>(QStringLiteral("id"));
  u.email = o.optional<QString>(QStringLiteral("email"));
  u.isBlocked = o.required<bool>(QStringLiteral("isBlocked"));
  u.firstName = o.optional<QString>(QStringLiteral("firstName"));
  u.lastName = o.optional<QString>(QStringLiteral("lastName"));
  u.phoneNumber = o.optional<QString>(QStringLiteral("phoneNumber"));
  u.organizationMembers = o.optional<QList<ExtendedOrganizationMember>>(QStringLiteral("organizationMembers"));
  u.campaign = o.optional<QString>(QStringLiteral("campaign"));
  u.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  u.settingsIncludeChatHistory = o.required<bool>(QStringLiteral("settings_includeChatHistory"));
  return u;
}

// Writes organizationMembers whole, including the memberships without access that
// validOrganizations() leaves out.
QJsonObject User::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("email"), email)
      .set(QStringLiteral("isBlocked"), isBlocked)
      .set(QStringLiteral("firstName"), firstName)
      .set(QStringLiteral("lastName"), lastName)
      .set(QStringLiteral("phoneNumber"), phoneNumber)
      .set(QStringLiteral("organizationMembers"), organizationMembers)
      .set(QStringLiteral("campaign"), campaign)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("settings_includeChatHistory"), settingsIncludeChatHistory);
}

}  // namespace zorva
