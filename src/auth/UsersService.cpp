/*
 * Sends the account request through an API client it only borrows, so that client must outlive the
 * service.
 */
#include "auth/UsersService.h"

#include "api/APIClient.h"

namespace zorva {

UsersService::UsersService() : client_(&APIClient::shared()) {}
UsersService::UsersService(APIClient& client) : client_(&client) {}

QCoro::Task<User> UsersService::getSelf() {
  co_return co_await client_->request<User>(QStringLiteral("/user"), QStringLiteral("GET"));
}

}  // namespace zorva
