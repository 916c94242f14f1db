/*
 * Holds the process-wide source of the model proxy's credentials: callers take it with shared()
 * and await load(). Until setShared() installs another, it is an adapter that copies the agent
 * provisioning's stored token and address into the struct used here, leaving both empty when
 * nothing is stored.
 */
#include "git/ProxyCredentialsSource.h"

#include "agent/AgentProvisionService.h"

namespace zorva {

namespace {

// What the local agent's provisioning stored: its token and proxy address.
class AgentProvisioning final : public ProxyCredentialsSource {
 public:
  QCoro::Task<StoredProxyCredentials> load() override {
    auto loading = AgentProvisionService::shared().proxyCredentials();
    const std::optional<ProxyCredentials> stored = co_await std::move(loading);
    StoredProxyCredentials credentials;
    if (stored) {
      credentials.token = stored->token;
      credentials.baseUrl = stored->url;
    }
    co_return credentials;
  }
};

std::shared_ptr<ProxyCredentialsSource>& slot() {
  static std::shared_ptr<ProxyCredentialsSource> source = std::make_shared<AgentProvisioning>();
  return source;
}

}  // namespace

std::shared_ptr<ProxyCredentialsSource> ProxyCredentialsSource::shared() { return slot(); }

void ProxyCredentialsSource::setShared(std::shared_ptr<ProxyCredentialsSource> source) {
  // Null brings the default source back, so the slot is never left empty. Callers still holding
  // the earlier pointer keep that source alive.
  slot() = source ? std::move(source) : std::make_shared<AgentProvisioning>();
}

}  // namespace zorva
