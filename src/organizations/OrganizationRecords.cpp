/*
 * Turns organization and membership records into JSON objects and back, and says which roles grant
 * access or management. Each fromJson reads its fields by key as required or optional, and the
 * matching toJson writes the same keys, so the two must be changed together. Records nest: an
 * extended membership contains an organization, which may contain a list of members.
 */
#include "organizations/OrganizationRecords.h"

namespace zorva {

// fromJsonText compares against these strings, so a change here affects reading and writing alike.
QString toJsonText(OrganizationMemberRole role) {
  switch (role) {
    case OrganizationMemberRole::owner: return QStringLiteral("OWNER");
    case OrganizationMemberRole::admin: return QStringLiteral("ADMIN");
    case OrganizationMemberRole::member: return QStringLiteral("MEMBER");
    case OrganizationMemberRole::invited: return QStringLiteral("INVITED");
    case OrganizationMemberRole::deleted: return QStringLiteral("DELETED");
  }
  return {};
}

// Tries each listed role and compares its text exactly: "ADMIN" gives admin, "admin" gives no
// value. A new role must join this list as well as the switch above, or it could be written but
// not read back. The pointer's value is never used; only its type matters, in choosing the
// overload.
std::optional<OrganizationMemberRole> fromJsonText(const QString& text, OrganizationMemberRole*) {
  for (auto role : {OrganizationMemberRole::owner, OrganizationMemberRole::admin, OrganizationMemberRole::member,
                    OrganizationMemberRole::invited, OrganizationMemberRole::deleted})
    if (toJsonText(role) == text) return role;
  return std::nullopt;
}

// Invited and deleted members are turned down, so holding a membership record does not by itself
// mean access.
bool hasAccess(OrganizationMemberRole role) {
  return role == OrganizationMemberRole::owner || role == OrganizationMemberRole::admin ||
         role == OrganizationMemberRole::member;
}

// Narrower than hasAccess: a plain member has access but may not manage.
bool canManage(OrganizationMemberRole role) {
  return role == OrganizationMemberRole::owner || role == OrganizationMemberRole::admin;
}

OrganizationMember OrganizationMember::fromJson(const json::Object& o) {
  OrganizationMember m;
  m.id = o.required<QString>(QStringLiteral("id"));
  m.email = o.required<QString>(QStringLiteral("email"));
  m.userId = o.optional<QString>(QStringLiteral("userId"));
  m.role = o.required<OrganizationMemberRole>(QStringLiteral("role"));
  m.organizationId = o.required<QString>(QStringLiteral("organizationId"));
  m.createdAt = o.optional<QString>(QStringLiteral("createdAt"));
  m.updatedAt = o.optional<QString>(QStringLiteral("updatedAt"));
  return m;
}

QJsonObject OrganizationMember::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("email"), email)
      .set(QStringLiteral("userId"), userId)
      .set(QStringLiteral("role"), role)
      .set(QStringLiteral("organizationId"), organizationId)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("updatedAt"), updatedAt);
}

Organization Organization::fromJson(const json::Object& o) {
  Organization org;
  org.id = o.required<QString>(QStringLiteral("id"));
  org.name = o.required<QString>(QStringLiteral("name"));
  org.members = o.optional<QList<OrganizationMember>>(QStringLiteral("members"));
  // These three JSON keys have an underscore after "settings" that the field names lack; they must
  // match those in toJson to the letter.
  org.settingsAvailableChatModes = o.optional<QStringList>(QStringLiteral("settings_availableChatModes"));
  org.settingsAvailableTools = o.optional<QStringList>(QStringLiteral("settings_availableTools"));
  org.settingsAvailableTaskModels = o.optional<QStringList>(QStringLiteral("settings_availableTaskModels"));
  return org;
}

QJsonObject Organization::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("members"), members)
      .set(QStringLiteral("settings_availableChatModes"), settingsAvailableChatModes)
      .set(QStringLiteral("settings_availableTools"), settingsAvailableTools)
      .set(QStringLiteral("settings_availableTaskModels"), settingsAvailableTaskModels);
}

// For display only: an empty name is replaced by a generic word here, while toJson still passes on
// the name as stored.
QString ExtendedOrganizationMember::organizationName() const {
  return organization.name.isEmpty() ? QStringLiteral("Организация") : organization.name;
}

ExtendedOrganizationMember ExtendedOrganizationMember::fromJson(const json::Object& o) {
  ExtendedOrganizationMember m;
  m.id = o.required<QString>(QStringLiteral("id"));
  m.email = o.required<QString>(QStringLiteral("email"));
  m.userId = o.optional<QString>(QStringLiteral("userId"));
  m.role = o.required<OrganizationMemberRole>(QStringLiteral("role"));
  m.organizationId = o.required<QString>(QStringLiteral("organizationId"));
  // Unlike OrganizationMember, this record requires the organization itself as well as its id.
  m.organization = o.required<Organization>(QStringLiteral("organization"));
  m.createdAt = o.optional<QString>(QStringLiteral("createdAt"));
  m.updatedAt = o.optional<QString>(QStringLiteral("updatedAt"));
  return m;
}

QJsonObject ExtendedOrganizationMember::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("email"), email)
      .set(QStringLiteral("userId"), userId)
      .set(QStringLiteral("role"), role)
      .set(QStringLiteral("organizationId"), organizationId)
      .set(QStringLiteral("organization"), organization)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("updatedAt"), updatedAt);
}

}  // namespace zorva
