#include "git/ProxyCredentialsSource.h"

namespace zorva {

namespace {

class NotProvisioned final : public ProxyCredentialsSource {
 public:
  QCoro::Task<ProxyCredentials> load() override { co_return ProxyCredentials{}; }
};

std::shared_ptr<ProxyCredentialsSource>& slot() {
  static std::shared_ptr<ProxyCredentialsSource> source = std::make_shared<NotProvisioned>();
  return source;
}

}  // namespace

std::shared_ptr<ProxyCredentialsSource> ProxyCredentialsSource::shared() { return slot(); }

void ProxyCredentialsSource::setShared(std::shared_ptr<ProxyCredentialsSource> source) {
  slot() = source ? std::move(source) : std::make_shared<NotProvisioned>();
}

}  // namespace zorva
