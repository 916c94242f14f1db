#pragma once

#include "json/Json.h"

#include <QString>

#include <optional>

namespace zorva {

// Where a login session was opened.
struct SessionLocation {
  std::optional<QString> ip;
  std::optional<QString> id;
  std::optional<QString> country;
  std::optional<QString> city;

  static SessionLocation fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const SessionLocation&) const = default;
};

struct SessionDevice {
  std::optional<QString> name;

  static SessionDevice fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const SessionDevice&) const = default;
};

// The login session a sign-in creates; `opaqueToken` is the bearer token.
struct Session {
  QString id;
  std::optional<QString> deviceId;
  bool isTrusted = false;
  QString opaqueToken;
  std::optional<QString> locationId;
  std::optional<SessionLocation> location;
  std::optional<SessionDevice> device;
  QString createdAt;

  static Session fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const Session&) const = default;
};

// The reply of every call that completes a sign-in.
struct AuthenticationResponse {
  QString id;
  std::optional<QString> email;
  bool isBlocked = false;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phoneNumber;
  std::optional<QString> campaign;
  QString createdAt;
  std::optional<bool> isRegistration;
  Session session;
  bool settingsIncludeChatHistory = false;

  static AuthenticationResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AuthenticationResponse&) const = default;
};

// The outside identities linked to the account. Presence alone counts: an
// empty id is still a linked identity.
struct AuthenticationRecord {
  QString userId;
  std::optional<QString> googleId;
  std::optional<QString> vkId;
  std::optional<QString> yandexId;
  std::optional<QString> mailRuId;

  bool hasGoogle() const { return googleId.has_value(); }
  bool hasVK() const { return vkId.has_value(); }
  bool hasYandex() const { return yandexId.has_value(); }
  bool hasMailRu() const { return mailRuId.has_value(); }

  static AuthenticationRecord fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AuthenticationRecord&) const = default;
};

struct LogoutResponse {
  bool success = false;

  static LogoutResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// Request bodies of the sign-in calls. Absent optionals are left out.
struct EmailAuthBody {
  QString email;
  QJsonObject toJson() const;
};

struct ValidateBody {
  QString email;
  QString code;
  bool isTrusted = true;
  std::optional<QString> campaign;
  QJsonObject toJson() const;
};

struct GoogleLoginBody {
  std::optional<QString> idToken;
  std::optional<QString> code;
  std::optional<QString> redirectUri;
  bool isTrusted = true;
  std::optional<QString> campaign;
  QJsonObject toJson() const;
};

// The VK exchange carries no "isTrusted" at all.
struct VKLoginBody {
  QString silentToken;
  QString uuid;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> campaign;
  QJsonObject toJson() const;
};

struct YandexLoginBody {
  QString oauthToken;
  bool isTrusted = true;
  std::optional<QString> campaign;
  QJsonObject toJson() const;
};

struct AppleLoginBody {
  QString identityToken;
  QString userID;
  std::optional<QString> nonce;
  bool isTrusted = true;
  std::optional<QString> campaign;
  QJsonObject toJson() const;
};

}  // namespace zorva
