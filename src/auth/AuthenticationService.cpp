/*
 * Turns each sign-in step into one HTTP request on the "/auth" paths and hands back the decoded
 * reply. A method packs its arguments into a body struct, converts that to JSON and awaits the
 * shared client, whose template argument selects the reply type. The service holds nothing but a
 * pointer to the client, so calls do not depend on each other through state kept here.
 */
#include "auth/AuthenticationService.h"

#include "api/APIClient.h"

namespace zorva {

AuthenticationService& AuthenticationService::shared() {
  // Built on the first call; C++ guarantees that this happens once even when several threads
  // arrive together.
  static AuthenticationService service;
  return service;
}

AuthenticationService::AuthenticationService() : client_(&APIClient::shared()) {}
// Keeps only the address, so the client passed in must outlive this service and any task still
// running on it.
AuthenticationService::AuthenticationService(APIClient& client) : client_(&client) {}

QCoro::Task<AuthenticationRecord> AuthenticationService::getAuthenticationRecord() {
  co_return co_await client_->request<AuthenticationRecord>(QStringLiteral("/auth"), QStringLiteral("GET"));
}

// The arguments of these coroutines are taken by value, so the coroutine frame owns them and they
// stay valid after the caller's own strings are gone.
QCoro::Task<void> AuthenticationService::requestEmailAuthentication(QString email) {
  const QJsonObject body = EmailAuthBody{email}.toJson();
  // Any JSON reply is accepted and dropped. The caller learns of success by the task finishing
  // without an exception.
  co_await client_->request<json::AnyValue>(QStringLiteral("/auth/email"), QStringLiteral("POST"), body);
}

QCoro::Task<AuthenticationResponse> AuthenticationService::validateEmailCode(QString email, QString code,
                                                                             std::optional<QString> campaign) {
  // The body is filled by position and email and code have the same type, so swapping them would
  // still compile. The literal true is isTrusted.
  const QJsonObject body = ValidateBody{email, code, true, campaign}.toJson();
  co_return co_await client_->request<AuthenticationResponse>(QStringLiteral("/auth/email/verify"),
                                                              QStringLiteral("POST"), body);
}

QCoro::Task<AuthenticationResponse> AuthenticationService::googleLogin(std::optional<QString> idToken,
                                                                       std::optional<QString> code,
                                                                       std::optional<QString> redirectUri,
                                                                       std::optional<QString> campaign) {
  // Follows the field order of GoogleLoginBody: three optional strings, the trust flag, then the
  // campaign. Reordering the struct would send values under the wrong keys.
  const QJsonObject body = GoogleLoginBody{idToken, code, redirectUri, true, campaign}.toJson();
  co_return co_await client_->request<AuthenticationResponse>(QStringLiteral("/auth/google"), QStringLiteral("POST"),
                                                              body);
}

QCoro::Task<AuthenticationResponse> AuthenticationService::vkLogin(QString silentToken, QString uuid,
                                                                   std::optional<QString> firstName,
                                                                   std::optional<QString> lastName,
                                                                   std::optional<QString> campaign) {
  // No trust flag stands before the campaign here, unlike the other provider logins, because the
  // VK body has no such field.
  const QJsonObject body = VKLoginBody{silentToken, uuid, firstName, lastName, campaign}.toJson();
  co_return co_await client_->request<AuthenticationResponse>(QStringLiteral("/auth/vk"), QStringLiteral("POST"),
                                                              body);
}

QCoro::Task<AuthenticationResponse> AuthenticationService::yandexLogin(QString oauthToken,
                                                                       std::optional<QString> campaign) {
  const QJsonObject body = YandexLoginBody{oauthToken, true, campaign}.toJson();
  co_return co_await client_->request<AuthenticationResponse>(QStringLiteral("/auth/yandex"), QStringLiteral("POST"),
                                                              body);
}

QCoro::Task<AuthenticationResponse> AuthenticationService::appleLogin(QString identityToken, QString userID,
                                                                      std::optional<QString> nonce,
                                                                      std::optional<QString> campaign) {
  // The nonce passes through unchanged, so the caller must already hold it in the form the service
  // expects.
  const QJsonObject body = AppleLoginBody{identityToken, userID, nonce, true, campaign}.toJson();
  co_return co_await client_->request<AuthenticationResponse>(QStringLiteral("/auth/apple"), QStringLiteral("POST"),
                                                              body);
}

QCoro::Task<void> AuthenticationService::logout() {
  // The reply is decoded as a LogoutResponse, but its success flag is not handed on; the caller
  // sees only completion or an exception.
  co_await client_->request<LogoutResponse>(QStringLiteral("/auth/logout"), QStringLiteral("POST"));
}

}  // namespace zorva
