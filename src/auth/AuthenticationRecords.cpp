/*
 * Converts the sign-in records to and from JSON. Replies are read by the static fromJson
 * functions, which split fields into required and optional ones, and written back by toJson under
 * the same keys, so a record keeps its meaning over a round trip. The request bodies at the end
 * only have toJson, because the app sends them and never reads them. A key appears as a separate
 * literal in each direction, so renaming one means changing both functions of that type.
 */
#include "auth/AuthenticationRecords.h"

namespace zorva {

// Each part is optional, so an empty object still reads as a location with all four fields unset.
// That is not the same as a Session whose location is absent, and the defaulted comparison tells
// the two apart.
SessionLocation SessionLocation::fromJson(const json::Object& o) {
  SessionLocation l;
  l.ip = o.optional<QString>(QStringLiteral("ip"));
  l.id = o.optional<QString>(QStringLiteral("id"));
  l.country = o.optional<QString>(QStringLiteral("country"));
  l.city = o.optional<QString>(QStringLiteral("city"));
  return l;
}

QJsonObject SessionLocation::toJson() const {
  return json::Writer()
      .set(QStringLiteral("ip"), ip)
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("country"), country)
      .set(QStringLiteral("city"), city);
}

SessionDevice SessionDevice::fromJson(const json::Object& o) {
  // The braces fill the struct by position, so a field added before name in the header would
  // change what this initialises.
  return SessionDevice{o.optional<QString>(QStringLiteral("name"))};
}

QJsonObject SessionDevice::toJson() const { return json::Writer().set(QStringLiteral("name"), name); }

// The id, the trust flag, the token and the creation time must be present. The device and location
// details may be missing without making the session unreadable.
Session Session::fromJson(const json::Object& o) {
  Session s;
  s.id = o.required<QString>(QStringLiteral("id"));
  s.deviceId = o.optional<QString>(QStringLiteral("deviceId"));
  s.isTrusted = o.required<bool>(QStringLiteral("isTrusted"));
  s.opaqueToken = o.required<QString>(QStringLiteral("opaqueToken"));
  s.locationId = o.optional<QString>(QStringLiteral("locationId"));
  s.location = o.optional<SessionLocation>(QStringLiteral("location"));
  s.device = o.optional<SessionDevice>(QStringLiteral("device"));
  // The time is kept as the text that was received. It is not parsed here, so toJson can write it
  // back unchanged.
  s.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  return s;
}

QJsonObject Session::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("deviceId"), deviceId)
      .set(QStringLiteral("isTrusted"), isTrusted)
      .set(QStringLiteral("opaqueToken"), opaqueToken)
      .set(QStringLiteral("locationId"), locationId)
      .set(QStringLiteral("location"), location)
      .set(QStringLiteral("device"), device)
      .set(QStringLiteral("createdAt"), createdAt);
}

AuthenticationResponse AuthenticationResponse::fromJson(const json::Object& o) {
  AuthenticationResponse r;
  r.id = o.required<QString>(QStringLiteral("id"));
  r.email = o.optional<QString>(QStringLiteral("email"));
  r.isBlocked = o.required<bool>(QStringLiteral("isBlocked"));
  r.firstName = o.optional<QString>(QStringLiteral("firstName"));
  r.lastName = o.optional<QString>(QStringLiteral("lastName"));
  r.phoneNumber = o.optional<QString>(QStringLiteral("phoneNumber"));
  r.campaign = o.optional<QString>(QStringLiteral("campaign"));
  r.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  // Left optional so that a reply that says nothing about registration stays distinct from one
  // that says false.
  r.isRegistration = o.optional<bool>(QStringLiteral("isRegistration"));
  r.session = o.required<Session>(QStringLiteral("session"));
  // The key mixes an underscore with camel case and differs from the field name. It has to match
  // the literal in toJson exactly.
  r.settingsIncludeChatHistory = o.required<bool>(QStringLiteral("settings_includeChatHistory"));
  return r;
}

QJsonObject AuthenticationResponse::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("email"), email)
      .set(QStringLiteral("isBlocked"), isBlocked)
      .set(QStringLiteral("firstName"), firstName)
      .set(QStringLiteral("lastName"), lastName)
      .set(QStringLiteral("phoneNumber"), phoneNumber)
      .set(QStringLiteral("campaign"), campaign)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("isRegistration"), isRegistration)
      .set(QStringLiteral("session"), session)
      .set(QStringLiteral("settings_includeChatHistory"), settingsIncludeChatHistory);
}

// Only the user id is required. A record with userId "u1" and an empty vkId gives hasVK() true and
// hasGoogle() false, so a missing identity must stay unset and not be turned into an empty string.
AuthenticationRecord AuthenticationRecord::fromJson(const json::Object& o) {
  AuthenticationRecord r;
  r.userId = o.required<QString>(QStringLiteral("userId"));
  r.googleId = o.optional<QString>(QStringLiteral("googleId"));
  r.vkId = o.optional<QString>(QStringLiteral("vkId"));
  r.yandexId = o.optional<QString>(QStringLiteral("yandexId"));
  r.mailRuId = o.optional<QString>(QStringLiteral("mailRuId"));
  return r;
}

QJsonObject AuthenticationRecord::toJson() const {
  return json::Writer()
      .set(QStringLiteral("userId"), userId)
      .set(QStringLiteral("googleId"), googleId)
      .set(QStringLiteral("vkId"), vkId)
      .set(QStringLiteral("yandexId"), yandexId)
      .set(QStringLiteral("mailRuId"), mailRuId);
}

LogoutResponse LogoutResponse::fromJson(const json::Object& o) {
  return LogoutResponse{o.required<bool>(QStringLiteral("success"))};
}

QJsonObject LogoutResponse::toJson() const { return json::Writer().set(QStringLiteral("success"), success); }

QJsonObject EmailAuthBody::toJson() const { return json::Writer().set(QStringLiteral("email"), email); }

// The campaign is the only part that may be left out here. The trust flag is written even when it
// still has its default of true.
QJsonObject ValidateBody::toJson() const {
  return json::Writer()
      .set(QStringLiteral("email"), email)
      .set(QStringLiteral("code"), code)
      .set(QStringLiteral("isTrusted"), isTrusted)
      .set(QStringLiteral("campaign"), campaign);
}

// The token, the code and the redirect address are all optional, and this function does not check
// which of them are set. Choosing a usable combination is up to the caller.
QJsonObject GoogleLoginBody::toJson() const {
  return json::Writer()
      .set(QStringLiteral("idToken"), idToken)
      .set(QStringLiteral("code"), code)
      .set(QStringLiteral("redirectUri"), redirectUri)
      .set(QStringLiteral("isTrusted"), isTrusted)
      .set(QStringLiteral("campaign"), campaign);
}

QJsonObject VKLoginBody::toJson() const {
  return json::Writer()
      .set(QStringLiteral("silentToken"), silentToken)
      .set(QStringLiteral("uuid"), uuid)
      .set(QStringLiteral("firstName"), firstName)
      .set(QStringLiteral("lastName"), lastName)
      .set(QStringLiteral("campaign"), campaign);
}

QJsonObject YandexLoginBody::toJson() const {
  return json::Writer()
      .set(QStringLiteral("oauthToken"), oauthToken)
      .set(QStringLiteral("isTrusted"), isTrusted)
      .set(QStringLiteral("campaign"), campaign);
}

// The nonce is written as given, with no hashing at this point. The key "userID" ends in two
// capitals, unlike "userId" in AuthenticationRecord.
QJsonObject AppleLoginBody::toJson() const {
  return json::Writer()
      .set(QStringLiteral("identityToken"), identityToken)
      .set(QStringLiteral("userID"), userID)
      .set(QStringLiteral("nonce"), nonce)
      .set(QStringLiteral("isTrusted"), isTrusted)
      .set(QStringLiteral("campaign"), campaign);
}

}  // namespace zorva
