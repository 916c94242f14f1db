#include "platform/LinkOpener.h"

#include <QDesktopServices>

#include "platform/Log.h"

namespace zorva {

bool LinkOpener::isAllowed(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return false;
}

bool LinkOpener::open(const QUrl& url) {
  if (!isAllowed(url)) {
    // The scheme only: the rest of the address may carry personal data.
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme().toLower().left(32);
    logLine(QStringLiteral("⚠️ [LinkOpener] Refused to open a link with scheme %1").arg(scheme));
    return false;
  }
  if (!QDesktopServices::openUrl(url)) {
    logLine(QStringLiteral("❌ [LinkOpener] The desktop could not open the link"));
    return false;
  }
  return true;
}

}  // namespace zorva
