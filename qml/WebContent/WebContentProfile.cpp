/*
 * Builds the single off-the-record profile for the typesetting pages and puts an interceptor on it
 * that sees their requests. An address is first noted in a shared list, then tested with
 * isAllowed, and blocked when it is neither inline data nor under the bundle's path. The list is
 * read and written only under logMutex.
 */
#include "WebContentProfile.h"

#include "platform/Log.h"

#include <QMutex>
#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace zorva {

namespace {

QMutex logMutex;
QStringList& seenRequests() {
  static QStringList list;
  return list;
}

class BundleOnlyInterceptor final : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    {
      // The lock covers the list alone and is let go before the check and the log line. Data
      // addresses are cut to their scheme, since they carry their whole content.
      QMutexLocker lock(&logMutex);
      seenRequests().append(url.scheme() == QLatin1String("data") ? QStringLiteral("data:") : url.toString());
    }
    if (WebContentProfile::isAllowed(url)) return;
    info.block(true);
    logLine(u"⚠️ [WebContent] Blocked a request (scheme: %1)", url.scheme().left(20));
  }
};

}  // namespace

WebContentProfile::WebContentProfile(QObject* parent) : QObject(parent) {}

QQuickWebEngineProfile* WebContentProfile::profile() {
  if (!profile_) {
    profile_ = new QQuickWebEngineProfile(this);  // no storage name: off the record
    profile_->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    profile_->setUrlRequestInterceptor(new BundleOnlyInterceptor(profile_));
  }
  return profile_;
}

// The path must begin with /zorva/web/ exactly: qrc:/zorva/web/a.js passes, while
// qrc:/zorva/webx/a.js does not.
bool WebContentProfile::isAllowed(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("data")) return true;
  return scheme == QLatin1String("qrc") && url.path().startsWith(QLatin1String("/zorva/web/"));
}

bool WebContentProfile::allowsNavigation(const QUrl& url, const QUrl& pageBaseUrl) {
  // The page's own load (the generated HTML, shown under the bundle's address).
  return url.scheme() == QLatin1String("data") || url == pageBaseUrl;
}

QStringList WebContentProfile::requestLog() {
  QMutexLocker lock(&logMutex);
  return seenRequests();
}

}  // namespace zorva
