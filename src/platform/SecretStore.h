#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zorva {

// Generic passwords keyed by service and account, kept by the desktop's
// secret service. Calls are synchronous and may block for as long as the
// keyring takes (an unlock prompt, a daemon that does not answer): never make
// them on the UI thread (the API client runs them on a worker of its own).
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  struct WriteResult {
    bool ok = false;
    int status = 0;  // non-zero when refused, for the log
  };

  virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
  virtual WriteResult write(const QString& service, const QString& account, const QByteArray& data) = 0;
  virtual void remove(const QString& service, const QString& account) = 0;

  // The Secret Service of the user's session (libsecret).
  static std::shared_ptr<SecretStore> system();
};

}  // namespace zorva
