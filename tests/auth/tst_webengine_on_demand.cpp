// The app's web sign-in before the sign-in module is loaded: the first web
// sign-in loads Zorva.Auth (a plugin on the web engine) into the engine, the
// module's own back end takes over, and the sign-in completes through it.
#include "AuthService.h"
#include "StandInServer.h"
#include "WebSignInLoader.h"
#include "auth/SocialAuthService.h"
#include "platform/WebAuthSession.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

using namespace zorva;

namespace {

bool signInModuleLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libzorva_qml_auth.so");
}

}  // namespace

class WebEngineOnDemandTest : public QObject {
  Q_OBJECT

  standin::StandInServer server;
  standin::AuthService* accounts = nullptr;
  QQmlEngine engine;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    accounts = &standin::installAuthService(server);
  }

  void firstWebSignInLoadsTheModule() {
    installWebSignInLoader(engine);
    QVERIFY(!signInModuleLoaded());
    SocialAuthConfig config;
    config.serviceBaseURL = server.apiBaseURL();
    config.googleAuthorizationEndpoint = QUrl(accounts->providersURL() + QStringLiteral("/google/o/oauth2/v2/auth"));
    SocialAuthService social(config);
    const QString code = test::wait(social.signInWithGoogle(), 60000);
    QVERIFY2(code.startsWith(QLatin1String("google-code-")), qPrintable(code));
    QVERIFY(signInModuleLoaded());
    // The module's back end stays; the next sign-in goes to it directly.
    QVERIFY(WebAuthSession::defaultBackendFactory());
    const QString again = test::wait(social.signInWithGoogle(), 60000);
    QVERIFY(again.startsWith(QLatin1String("google-code-")));
  }

  // An engine gone before the first web sign-in: the sign-in fails to start
  // and says so, nothing is loaded into a dead engine.
  void goneEngineFailsToStart() {
    auto gone = std::make_unique<QQmlEngine>();
    installWebSignInLoader(*gone);
    gone.reset();
    WebAuthSession session;
    bool failed = false;
    auto attempt = [&]() -> QCoro::Task<void> {
      try {
        co_await session.run(QUrl(QStringLiteral("https://example.invalid/")), QStringLiteral("zorvaapp"));
      } catch (const WebAuthError& e) {
        failed = e.kind() == WebAuthError::Kind::startFailed;
      }
    };
    auto running = attempt();
    QVERIFY(test::spinUntil([&] { return failed; }));
  }
};

ZORVA_WEBENGINE_SANITIZER_OPTIONS

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);
  WebEngineOnDemandTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return zorva::test::runTests(tc, argc, argv);
}

#include "tst_webengine_on_demand.moc"
