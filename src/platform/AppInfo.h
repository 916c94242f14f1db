#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace zorva {

// The application's own information keys (base URL, version, website), read
// from the bundled app-info resource. ZORVA_API_BASE_URL and
// ZORVA_WEBSITE_URL in the environment override the two addresses, so tests
// and the demo can point the app at a local service; ZORVA_AGENT_PROXY_URL
// does the same for the agent's model proxy.
class AppInfo {
 public:
  static const AppInfo& main();

  explicit AppInfo(QJsonObject values) : values_(std::move(values)) {}

  QJsonValue value(const QString& key) const { return values_.value(key); }
  // The text under `key`, or `fallback` when it is missing or not a text.
  QString text(const QString& key, const QString& fallback = {}) const;

  static QJsonObject loadBundled();

 private:
  QJsonObject values_;
};

}  // namespace zorva
