#pragma once

#include "auth/User.h"

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// The user resource: reads the signed-in account.
class UsersService {
 public:
  UsersService();
  explicit UsersService(APIClient& client);

  // GET "/user"; every error of the API client passes through unchanged.
  QCoro::Task<User> getSelf();

 private:
  APIClient* client_;
};

}  // namespace zorva
