/*
 * Declares the records for organizations and memberships as they pass to and from JSON, with the
 * role that hasAccess and canManage judge. The three structs pair a static fromJson with a toJson
 * and compare field by field. ExtendedOrganizationMember holds its Organization by value, so a
 * copy carries the whole organization along.
 */
#pragma once

#include "json/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorva {

enum class OrganizationMemberRole { owner, admin, member, invited, deleted };

QString toJsonText(OrganizationMemberRole role);
// Return types take no part in overload resolution, so the pointer's type is what tells this
// overload from one for another enum.
std::optional<OrganizationMemberRole> fromJsonText(const QString& text, OrganizationMemberRole*);
bool hasAccess(OrganizationMemberRole role);
bool canManage(OrganizationMemberRole role);

struct OrganizationMember {
  QString id;
  QString email;
  std::optional<QString> userId;
  // A default-built record is a plain member; value-initializing the enum would give owner, its
  // first value.
  OrganizationMemberRole role = OrganizationMemberRole::member;
  QString organizationId;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  static OrganizationMember fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const OrganizationMember&) const = default;
};

struct Organization {
  QString id;
  QString name;
  // None and an empty list are different states and compare unequal.
  std::optional<QList<OrganizationMember>> members;
  std::optional<QStringList> settingsAvailableChatModes;
  std::optional<QStringList> settingsAvailableTools;
  std::optional<QStringList> settingsAvailableTaskModels;

  static Organization fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const Organization&) const = default;
};

// One membership of the signed-in user, with its organization inside.
struct ExtendedOrganizationMember {
  QString id;
  QString email;
  std::optional<QString> userId;
  OrganizationMemberRole role = OrganizationMemberRole::member;
  QString organizationId;
  Organization organization;
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  bool hasAccess() const { return zorva::hasAccess(role); }
  bool canManage() const { return zorva::canManage(role); }
  QString organizationName() const;

  static ExtendedOrganizationMember fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const ExtendedOrganizationMember&) const = default;
};

}  // namespace zorva
