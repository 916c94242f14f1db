#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>
#include <optional>

namespace zorva {

// The model proxy's credentials as the local agent's provisioning stored them.
struct StoredProxyCredentials {
  std::optional<QString> token;    // none when the agent was never provisioned
  std::optional<QString> baseUrl;  // none: the app's default proxy base is used
};

// Where the commit-message writer gets the agent model proxy's token and base
// URL: by default what the local agent's provisioning stored; tests install
// their own with setShared().
class ProxyCredentialsSource {
 public:
  virtual ~ProxyCredentialsSource() = default;
  // Reads what is stored locally (no network). May suspend (the token lives in
  // the Secret Service, which is never read on the UI thread).
  virtual QCoro::Task<StoredProxyCredentials> load() = 0;

  static std::shared_ptr<ProxyCredentialsSource> shared();
  static void setShared(std::shared_ptr<ProxyCredentialsSource> source);
};

}  // namespace zorva
