#include "WebEngineSetup.h"

#include "auth/SocialAuthService.h"
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QMutex>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace zorva::webengine {

namespace {

QMutex mutex;

QStringList& registered() {
  static QStringList schemes;
  return schemes;
}

void registerCallbackSchemes(const QStringList& schemes) {
  QMutexLocker lock(&mutex);
  for (const QString& name : schemes) {
    if (name.isEmpty() || registered().contains(name)) continue;
    QWebEngineUrlScheme scheme(name.toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    registered().append(name);
  }
}

void prepare() {
  const SocialAuthConfig config = SocialAuthConfig::fromAppInfo(AppInfo::main(), QString());
  registerCallbackSchemes({config.callbackScheme, config.googleRedirectScheme()});
  // All formula and diagram pages share one renderer process, unless the user
  // passes Chromium flags of their own.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-process-limit=1");
  // Chromium's sandbox refuses to start for the root user.
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// At once when the library is loaded into a running application; otherwise
// while the application object is made, before anything can use the engine.
void prepareOnLoad() { qAddPreRoutine(prepare); }
Q_CONSTRUCTOR_FUNCTION(prepareOnLoad)

}  // namespace

QStringList callbackSchemes() {
  QMutexLocker lock(&mutex);
  return registered();
}

}  // namespace zorva::webengine
