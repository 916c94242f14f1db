// One real run through the QtWebEngine sign-in window against the stand-in's
// provider pages: the page redirects to the callback scheme and the app's own
// scheme handler hands the callback over.
#include "AuthService.h"
#include "StandInServer.h"
#include "WebEngineAuth.h"
#include "auth/SocialAuthService.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>

#include <unistd.h>

using namespace zorva;

class WebEngineSignInTest : public QObject {
  Q_OBJECT

  standin::StandInServer server;
  standin::AuthService* accounts = nullptr;
  QQmlEngine engine;
  std::unique_ptr<SocialAuthService> social;

  int openWindows() const {
    int n = 0;
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible()) ++n;
    return n;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    accounts = &standin::installAuthService(server);
    WebEngineAuth::install(engine);
    SocialAuthConfig config;
    config.serviceBaseURL = server.apiBaseURL();
    config.vkAppId = QStringLiteral("51234567");
    config.googleAuthorizationEndpoint = QUrl(accounts->providersURL() + QStringLiteral("/google/o/oauth2/v2/auth"));
    config.yandexAuthorizationEndpoint = QUrl(accounts->providersURL() + QStringLiteral("/yandex/authorize"));
    social = std::make_unique<SocialAuthService>(config);
  }

  void googleThroughTheWindow() {
    const QString code = test::wait(social->signInWithGoogle(), 60000);
    QVERIFY2(code.startsWith(QLatin1String("google-code-")), qPrintable(code));
    QVERIFY(test::spinUntil([&] { return openWindows() == 0; }));
  }

  // The token comes back in the fragment, across the service's redirect page.
  void yandexThroughTheWindow() {
    const QString token = test::wait(social->signInWithYandex(), 60000);
    QVERIFY2(token.startsWith(QLatin1String("yandex-")), qPrintable(token));
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/yandex/mobile-callback")).size(), 1);
  }

  void closingTheWindowCancels() {
    // A page that never answers keeps the window open until it is closed.
    server.page("GET", QStringLiteral("/providers/yandex/authorize"),
                [](const standin::RecordedRequest&) { return standin::Reply::text(
                    "<html><body style='background:#fff;font:20px sans-serif'><h1>Провайдер</h1>"
                    "<p>Страница входа</p></body></html>", 200, "text/html; charset=utf-8"); });
    std::optional<SocialAuthError::Kind> failure;
    auto attempt = [&]() -> QCoro::Task<void> {
      try {
        co_await social->signInWithYandex();
      } catch (const SocialAuthError& e) {
        failure = e.kind();
      }
    };
    auto running = attempt();
    QVERIFY(test::spinUntil([&] { return openWindows() == 1; }, 20000));
    if (!qEnvironmentVariableIsEmpty("ZORVA_SCREENSHOT_DIR")) {
      QQuickWindow* shown = nullptr;
      for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w); q && q->isVisible()) shown = q;
      QVERIFY(shown);
      QQuickItem* view = nullptr;
      for (QQuickItem* child : shown->contentItem()->childItems())
        if (child->inherits("QQuickWebEngineView")) view = child;
      QVERIFY(view);
      QVERIFY(test::spinUntil([&] { return !view->property("loading").toBool() && view->property("loadProgress").toInt() == 100; }));
      // The page draws in its own process some frames after it has loaded:
      // the shot waits until the window shows the page's white, not its own
      // dark backdrop, with the heading's dark letters on it.
      const auto pageDrawn = [](const QImage& shot) {
        if (shot.isNull() || shot.pixelColor(8, shot.height() - 8) != QColor(Qt::white)) return false;
        for (int y = 0; y < std::min(60, shot.height()); ++y)
          for (int x = 0; x < std::min(240, shot.width()); ++x)
            if (shot.pixelColor(x, y).lightness() < 64) return true;
        return false;
      };
      QImage shot;
      QVERIFY(test::spinUntil([&] { return pageDrawn(shot = shown->grabWindow()); }));
      QVERIFY(shot.save(qEnvironmentVariable("ZORVA_SCREENSHOT_DIR") + QStringLiteral("/signin-window.png")));
    }
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->isVisible()) w->close();
    QVERIFY(test::spinUntil([&] { return failure.has_value(); }));
    QCOMPARE(*failure, SocialAuthError::Kind::cancelled);
  }
};

ZORVA_WEBENGINE_SANITIZER_OPTIONS

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The callback schemes are registered as the application object is made,
  // by the sign-in library itself.
  QtWebEngineQuick::initialize();
  QGuiApplication app(argc, argv);
  WebEngineSignInTest tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return zorva::test::runTests(tc, argc, argv);
}

#include "tst_webengine_signin.moc"
