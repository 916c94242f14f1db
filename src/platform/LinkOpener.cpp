#include "platform/LinkOpener.h"

#include <QDesktopServices>

#include "platform/Log.h"
#include "platform/NotificationCenter.h"

namespace zorva {

namespace {
std::function<bool(const QUrl&)>& desktopHandler() {
  static std::function<bool(const QUrl&)> handler;
  return handler;
}
}  // namespace

void LinkOpener::setDesktopHandler(std::function<bool(const QUrl&)> handler) { desktopHandler() = std::move(handler); }

bool LinkOpener::handToDesktop(const QUrl& url) {
  const auto& handler = desktopHandler();
  return handler ? handler(url) : QDesktopServices::openUrl(url);
}

bool LinkOpener::isAllowed(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
  // A new message with only a subject or a body has no address (RFC 6068).
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty() || url.hasQuery();
  return false;
}

QUrl LinkOpener::mailWithBody(const QString& body) {
  // Mail programs expect line breaks as CRLF; every other reserved character
  // (& = # % +) is percent-encoded, so the text cannot add fields of its own.
  QString text = body;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return QUrl::fromEncoded(QByteArrayLiteral("mailto:?body=") + QUrl::toPercentEncoding(text), QUrl::StrictMode);
}

bool LinkOpener::open(const QUrl& url) {
  if (!isAllowed(url)) {
    // The scheme only: the rest of the address may carry personal data.
    const QString scheme = url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme().toLower().left(32);
    logLine(u"⚠️ [LinkOpener] Refused to open a link with scheme %1", scheme);
    return false;
  }
  const bool opened = handToDesktop(url);
  if (!opened) logLine(QStringLiteral("❌ [LinkOpener] The desktop could not open the link"));
  NotificationCenter::defaultCenter().post(notifications::linkOpenFinished, {},
                                           {{QStringLiteral("opened"), opened}});
  return opened;
}

}  // namespace zorva
