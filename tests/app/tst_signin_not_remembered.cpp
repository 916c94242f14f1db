// A sign-in the secret store will not keep (its collection locked, as with a
// keyring nobody unlocked): the main window it leads to says so, once, in
// Russian, until closed. Its own program, since the keyring stays locked.
#include "support/WebEngineTestSupport.h"
#include "AppTestSupport.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "StandInServer.h"
#include "app/AppShell.h"
#include "app/AuthViewModel.h"
#include "app/ConsentGate.h"
#include "app/RootRouter.h"
#include "chat/ChatService.h"
#include "mainwindow/WindowSheets.h"
#include "support/TestSupport.h"

#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zorva_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_OnboardingPlugin)

using namespace zorva;
using standin::StandInServer;

class SignInNotRememberedTest : public QObject {
  Q_OBJECT

  StandInServer server;

  // By the items' own tree: the window's content holds the screens as child items.
  static QQuickItem* item(QQuickWindow* window, const QString& name) {
    QList<QQuickItem*> pending{window->contentItem()};
    while (!pending.isEmpty()) {
      QQuickItem* at = pending.takeLast();
      if (at->objectName() == name) return at;
      pending << at->childItems();
    }
    return nullptr;
  }
  bool signIn(AppShell& shell) {
    test::wait(shell.auth()->requestEmailCode(QStringLiteral("keyring@zorva.local")));
    test::wait(shell.auth()->validateCode(standin::AuthService::demoCode));
    return shell.auth()->isAuthenticated();
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    standin::installAuthService(server);
    standin::installChatService(server);
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
    qputenv(ChatService::socketURLEnvironment, server.webSocketURL(QString()).toString().toUtf8());
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
  }

  void theMainWindowSaysTheSignInIsNotKept() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(f.shell.get())}});
    engine.load(QUrl(QStringLiteral("qrc:/Zorva/App/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(window);
    QVERIFY(test::spinUntil([&] { return f.shell->auth()->isInitialCheckComplete(); }));
    const auto shown = [&] {
      QQuickItem* notice = item(window, QStringLiteral("signInNotice"));
      return notice && notice->isVisible();
    };

    // A keyring that takes the token: once it has, the window says nothing.
    QVERIFY(signIn(*f.shell));
    QVERIFY(test::spinUntil([&] { return f.shell->router()->screen() == RootRouter::Screen::Main; }));
    test::wait(f.client->tokenStoreIdle());
    test::deliverQueued();
    QVERIFY(!shown());
    f.shell->auth()->logout();

    // Locked: the sign-in works for this run, and the main window says it will not outlast it.
    QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusMessage locked = secrets.call(
        QStringLiteral("Lock"),
        QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))}));
    QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));
    test::LogCapture log;
    QVERIFY(signIn(*f.shell));
    QVERIFY(test::spinUntil([&] { return f.shell->router()->screen() == RootRouter::Screen::Main; }));
    QVERIFY(test::spinUntil(shown));
    QCOMPARE(item(window, QStringLiteral("signInNoticeText"))->property("text").toString(),
             AuthViewModel::notRememberedText);
    QVERIFY(AuthViewModel::notRememberedText.contains(QStringLiteral("Вход не сохранён")));
    QVERIFY(log.contains(QStringLiteral("Secret store refused the token")));
    QVERIFY(f.client->authToken().has_value());
    // At the window's top, where the main window gives way to it: it lies over
    // none of the window's controls (the composer at its foot, among them).
    QQuickItem* notice = item(window, QStringLiteral("signInNotice"));
    QQuickItem* home = item(window, QStringLiteral("homeView"));
    QVERIFY(home);
    QVERIFY(test::spinUntil([&] {
      const QRectF told = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
      const QRectF main = home->mapRectToScene(QRectF(0, 0, home->width(), home->height()));
      return told.bottom() <= main.top() && main.height() > 0;
    }));

    // Closed, it stays closed; told once, not at the next sign-in of the run.
    QMetaObject::invokeMethod(item(window, QStringLiteral("signInNoticeClose")), "clicked");
    QVERIFY(!shown());
    f.shell->auth()->logout();
    QVERIFY(signIn(*f.shell));
    test::wait(f.client->tokenStoreIdle());
    test::deliverQueued();
    QVERIFY(!shown());
    f.shell->auth()->logout();
  }
};

ZORVA_WEBENGINE_TEST_MAIN(SignInNotRememberedTest)
#include "tst_signin_not_remembered.moc"
