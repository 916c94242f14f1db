#pragma once

#include "json/Json.h"
#include "organizations/OrganizationRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// The signed-in account as GET "/user" returns it.
struct User {
  QString id;
  std::optional<QString> email;
  bool isBlocked = false;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phoneNumber;
  std::optional<QList<ExtendedOrganizationMember>> organizationMembers;
  std::optional<QString> campaign;
  QString createdAt;
  bool settingsIncludeChatHistory = false;

  // Presence alone decides: an empty first name is still a name.
  QString displayName() const;
  // Memberships that give access (owner, admin, member), in the order received.
  QList<ExtendedOrganizationMember> validOrganizations() const;
  bool hasOrganizations() const { return !validOrganizations().isEmpty(); }

  static User fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const User&) const = default;
};

}  // namespace zorva
