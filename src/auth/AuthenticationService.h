#pragma once

#include "auth/AuthenticationRecords.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// The "/auth" endpoints. Each call sends one request through the API client
// and throws what it throws: nothing is caught, retried or logged here.
class AuthenticationService {
 public:
  static AuthenticationService& shared();
  AuthenticationService();
  explicit AuthenticationService(APIClient& client);

  APIClient& client() const { return *client_; }

  QCoro::Task<AuthenticationRecord> getAuthenticationRecord();
  QCoro::Task<void> requestEmailAuthentication(QString email);
  QCoro::Task<AuthenticationResponse> validateEmailCode(QString email, QString code,
                                                        std::optional<QString> campaign = std::nullopt);
  QCoro::Task<AuthenticationResponse> googleLogin(std::optional<QString> idToken, std::optional<QString> code,
                                                  std::optional<QString> redirectUri,
                                                  std::optional<QString> campaign = std::nullopt);
  QCoro::Task<AuthenticationResponse> vkLogin(QString silentToken, QString uuid, std::optional<QString> firstName,
                                              std::optional<QString> lastName,
                                              std::optional<QString> campaign = std::nullopt);
  QCoro::Task<AuthenticationResponse> yandexLogin(QString oauthToken, std::optional<QString> campaign = std::nullopt);
  QCoro::Task<AuthenticationResponse> appleLogin(QString identityToken, QString userID, std::optional<QString> nonce,
                                                 std::optional<QString> campaign = std::nullopt);
  // Ends the session on the service. The app signs out locally and does not
  // call this; it is here for completeness of the endpoint family.
  QCoro::Task<void> logout();

 private:
  APIClient* client_;
};

}  // namespace zorva
