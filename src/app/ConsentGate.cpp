/*
 * Keeps the user's consent in the settings store and tells the views when it or the decline alert
 * changes. The stored value is read once at construction; after that the fields are what views
 * see, and accept is the only method that writes to the store.
 */
#include "app/ConsentGate.h"

#include "platform/LinkOpener.h"
#include "platform/UserDefaults.h"

namespace zorva {

QUrl ConsentGate::pageURL(const QString& websiteURL, const QString& path) {
  // Trailing slashes go so that a path starting with one joins cleanly. A setting of blanks or
  // slashes alone becomes empty and yields an invalid URL.
  QString base = websiteURL.trimmed();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  if (base.isEmpty()) return {};
  const QUrl url(base + path, QUrl::StrictMode);
  const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
  if (!url.isValid() || !web || url.host().isEmpty()) return {};
  return url;
}

ConsentGate::ConsentGate(UserDefaults& defaults, const QString& websiteURL, QObject* parent)
    : QObject(parent), defaults_(defaults), privacyPolicyURL_(pageURL(websiteURL, QStringLiteral("/privacy"))) {
  consentGiven_ = defaults_.boolean(storageKey).value_or(false);
}

void ConsentGate::accept() {
  // Stored and synced before any signal, so listeners react to a consent already recorded.
  defaults_.set(storageKey, true);
  defaults_.sync();
  if (showDeclineAlert_) {
    showDeclineAlert_ = false;
    Q_EMIT showDeclineAlertChanged();
  }
  if (!consentGiven_) {
    consentGiven_ = true;
    Q_EMIT consentGivenChanged();
  }
}

void ConsentGate::decline() {
  // Ignored once consent is given or while the alert is up.
  if (consentGiven_ || showDeclineAlert_) return;
  showDeclineAlert_ = true;
  Q_EMIT showDeclineAlertChanged();
}

void ConsentGate::dismissDeclineAlert() {
  if (!showDeclineAlert_) return;
  showDeclineAlert_ = false;
  Q_EMIT showDeclineAlertChanged();
}

bool ConsentGate::openPrivacyPolicy() const {
  return privacyPolicyURL_.isValid() && LinkOpener::open(privacyPolicyURL_);
}

}  // namespace zorva
