// libsecret's GLib headers use `signals` as a name; they must come before Qt's.
#include <libsecret/secret.h>

#include "platform/SecretStore.h"

namespace zorva {

namespace {

// The attribute names must match the name and value pairs each call below passes, and the null
// name ends the list. With no flag to skip it, the schema name is matched too, so renaming it
// would hide the items already stored.
const SecretSchema* zorvaSchema() {
  static const SecretSchema schema = {
      "com.zorvanet.GenericPassword",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

class LibsecretStore final : public SecretStore {
 public:
  // A failed lookup and an absent item both give nullopt, so a caller cannot tell a refusal from a
  // missing password.
  std::optional<QByteArray> read(const QString& service, const QString& account) override {
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(zorvaSchema(), nullptr, &error, "service", s.constData(), "account",
                                                a.constData(), nullptr);
    if (error) {
      g_error_free(error);
      return std::nullopt;
    }
    if (!secret) return std::nullopt;
    // Copied as a zero-terminated string before libsecret's own free, which also wipes the memory.
    QByteArray data(secret);
    secret_password_free(secret);
    return data;
  }

  WriteResult write(const QString& service, const QString& account, const QByteArray& data) override {
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    const QByteArray label = QStringLiteral("Zorva: %1").arg(service).toUtf8();
    GError* error = nullptr;
    // An item with the same service and account is replaced; the label is only for display.
    const gboolean ok = secret_password_store_sync(zorvaSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                   data.constData(), nullptr, &error, "service", s.constData(),
                                                   "account", a.constData(), nullptr);
    WriteResult result;
    result.ok = ok && !error;
    if (error) {
      // A GLib error code may itself be 0, as G_IO_ERROR_FAILED is; -1 keeps the status of a
      // refused write non-zero.
      result.status = error->code != 0 ? error->code : -1;
      g_error_free(error);
    } else if (!ok) {
      result.status = -1;
    }
    return result;
  }

  void remove(const QString& service, const QString& account) override {
    const QByteArray s = service.toUtf8(), a = account.toUtf8();
    GError* error = nullptr;
    secret_password_clear_sync(zorvaSchema(), nullptr, &error, "service", s.constData(), "account", a.constData(),
                               nullptr);
    // The error is freed and not reported; success leaves null here, which g_error_free does not
    // take.
    if (error) g_error_free(error);
  }
};

}  // namespace

std::shared_ptr<SecretStore> SecretStore::system() {
  static std::shared_ptr<SecretStore> store = std::make_shared<LibsecretStore>();
  return store;
}

}  // namespace zorva
