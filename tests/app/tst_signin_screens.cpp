// The sign-in screens, loaded offscreen against the loopback stand-in: the
// resend countdown with an injected tick, the code boxes completing once,
// "Продолжить" for blank input, the legal links, and screenshots.
#include "AppTestSupport.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "StandInServer.h"
#include "app/ResendCountdown.h"
#include "auth/LoginFlow.h"
#include "chat/ChatService.h"
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SignInPlugin)

using namespace zorva;
using standin::StandInServer;

using test::click;
using test::findItem;
using test::typeText;

// Catches what the screens hand to the desktop's browser.
class OpenedLinks : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void open(const QUrl& url) { urls << url; }
};

class SignInScreensTest : public QObject {
  Q_OBJECT

  StandInServer server;
  QQmlEngine engine;
  test::ShellFixture f;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* view = nullptr;

  void show() {
    window.reset();
    f.make(server.apiBaseURL(), false);
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import Zorva.SignIn
      Window {
        id: w
        width: 900; height: 700; visible: true
        required property var shell
        LoginView { objectName: "loginView"; anchors.fill: parent; shell: w.shell; countdownRuns: false }
      })",
                      QUrl(QStringLiteral("qrc:/tst/SignIn.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    QObject* object = component.createWithInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(f.shell.get())}});
    if (!object) qWarning().noquote() << component.errorString();
    window.reset(qobject_cast<QQuickWindow*>(object));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    view = findItem(window->contentItem(), QStringLiteral("loginView"));
    QVERIFY(view);
  }
  LoginFlow* flow() const { return qvariant_cast<LoginFlow*>(view->property("flow")); }
  QQuickItem* item(const char* name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }

  void toCodeScreen() {
    flow()->setEmailInput(QStringLiteral("new@zorva.local"));
    click(item("continueButton"));
    QVERIFY(test::spinUntil([&] { return flow()->currentScreen() == LoginFlow::Screen::Code; }));
    QVERIFY(test::spinUntil([&] { return item("pinCode") != nullptr; }));
  }

  void screenshot(const QString& name) {
    const QString dir = QStringLiteral(ZORVA_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QVERIFY(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    standin::installAuthService(server);
    standin::installChatService(server);
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
    qputenv(ChatService::socketURLEnvironment, server.webSocketURL(QString()).toString().toUtf8());
    engine.addImportPath(QStringLiteral("qrc:/"));
  }
  void init() {
    server.clearRequests();
    show();
  }
  void cleanup() { window.reset(); }

  void continueNeedsNonBlankEmail_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces and tabs") << " \t  " << false;
    QTest::newRow("an address") << "anna@zorva.local" << true;
    QTest::newRow("padded address") << "  a  " << true;
  }
  void continueNeedsNonBlankEmail() {
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QQuickItem* field = item("emailField");
    QVERIFY(field);
    field->forceActiveFocus();
    if (typed.contains(QLatin1Char('\t'))) flow()->setEmailInput(typed);  // Tab moves the focus instead
    else typeText(window.get(), typed);
    QCOMPARE(flow()->emailInput(), typed);
    QCOMPARE(field->property("text").toString(), typed);
    QQuickItem* button = item("continueButton");
    QCOMPARE(button->isEnabled(), enabled);
    QCOMPARE(button->opacity(), enabled ? 1.0 : 0.5);
    click(button);
    QTest::qWait(50);
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email")).size(), enabled ? 1 : 0);
  }

  void startScreenScreenshot() {
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    screenshot(QStringLiteral("signin-start-light-theme"));
    f.shell->auth()->setErrorMessage(QStringLiteral("Не удалось отправить код. Проверьте email."));
    screenshot(QStringLiteral("signin-start-error"));
  }

  void countdownAndResend() {
    toCodeScreen();
    screenshot(QStringLiteral("signin-code"));
    auto* code = qobject_cast<QQuickItem*>(item("pinCode")->parentItem()->parentItem());
    Q_UNUSED(code);
    ResendCountdown* countdown = nullptr;
    for (QQuickItem* i = item("pinCode"); i && !countdown; i = i->parentItem())
      countdown = qvariant_cast<ResendCountdown*>(i->property("countdown"));
    QVERIFY(countdown);
    QQuickItem* text = item("countdownText");
    QQuickItem* resend = item("resendButton");
    QCOMPARE(text->property("text").toString(), QStringLiteral("Отправить повторно через 60 сек"));
    QVERIFY(text->isVisible());
    QVERIFY(!resend->isVisible());
    for (int i = 0; i < 60; ++i) countdown->tick();
    QCOMPARE(text->property("text").toString(), QStringLiteral("Отправить повторно через 0 сек"));
    QVERIFY(text->isVisible());
    countdown->tick();  // the tick after 0 offers the button
    QVERIFY(!text->isVisible());
    QVERIFY(resend->isVisible());
    countdown->tick();
    QVERIFY(resend->isVisible());

    // Resend asks for a code for the address the last one went to, and the countdown restarts at once.
    flow()->setEmailInput(QStringLiteral("edited@zorva.local"));
    click(resend);
    QVERIFY(text->isVisible());
    QCOMPARE(text->property("text").toString(), QStringLiteral("Отправить повторно через 60 сек"));
    QVERIFY(test::spinUntil([&] { return server.requestsTo(QStringLiteral("/auth/email")).size() == 2; }));
    QCOMPARE(QJsonDocument::fromJson(server.requestsTo(QStringLiteral("/auth/email")).last().body)["email"].toString(),
             QStringLiteral("new@zorva.local"));
  }

  void pinCompletesOnce() {
    toCodeScreen();
    QQuickItem* pin = item("pinCode");
    QVERIFY(test::spinUntil([&] { return pin->property("isFocused").toBool(); }));
    typeText(window.get(), QStringLiteral("135"));
    QTest::qWait(50);
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email/verify")).size(), 0);
    typeText(window.get(), QStringLiteral("79"));  // the fifth character is cut off
    QVERIFY(test::spinUntil([&] { return !f.shell->auth()->isLoading() && !f.shell->auth()->errorMessageText().isEmpty(); }));
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email/verify")).size(), 1);
    QCOMPARE(QJsonDocument::fromJson(server.requestsTo(QStringLiteral("/auth/email/verify")).first().body)["code"].toString(),
             QStringLiteral("1357"));
    // The wrong code empties the boxes and shows the text.
    QCOMPARE(flow()->codeInput(), QString());
    QVERIFY(item("errorText")->isVisible());
    QCOMPARE(item("errorText")->property("text").toString(), QStringLiteral("Неверный код. Попробуйте ещё раз."));
    screenshot(QStringLiteral("signin-code-wrong"));

    // The right code signs in, with one more check.
    typeText(window.get(), standin::AuthService::demoCode);
    QVERIFY2(test::spinUntil([&] { return f.shell->auth()->isAuthenticated(); }),
             qPrintable(flow()->codeInput() + QLatin1Char('|') + pin->property("code").toString() + QLatin1Char('|') +
                        f.shell->auth()->errorMessageText()));
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email/verify")).size(), 2);
    f.shell->auth()->logout();
  }

  void backFromCodeKeepsTheAddress() {
    toCodeScreen();
    click(item("backButton"));
    QVERIFY(test::spinUntil([&] { return flow()->currentScreen() == LoginFlow::Screen::Email; }));
    QVERIFY(test::spinUntil([&] { return item("getCodeButton") != nullptr; }));
    QCOMPARE(item("emailField")->property("text").toString(), QStringLiteral("new@zorva.local"));
    QVERIFY(test::spinUntil([&] { return item("emailField")->hasActiveFocus(); }));
    screenshot(QStringLiteral("signin-email"));
    click(item("backButton"));
    QVERIFY(test::spinUntil([&] { return flow()->currentScreen() == LoginFlow::Screen::Main; }));
    QCOMPARE(flow()->emailInput(), QString());
  }

  void legalLinks() {
    OpenedLinks links;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &links, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
    click(item("termsLink"));
    click(item("privacyLink"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    const QUrl origin = server.origin();
    QCOMPARE(links.urls, (QList<QUrl>{origin.resolved(QUrl(QStringLiteral("/payment-policy"))),
                                     origin.resolved(QUrl(QStringLiteral("/privacy-policy")))}));
  }

  void servicePages_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("page");
    QTest::newRow("service") << "https://api.zorva.net/api/v1" << "https://api.zorva.net/privacy-policy";
    QTest::newRow("loopback keeps its port") << "http://127.0.0.1:9001/api/v1" << "http://127.0.0.1:9001/privacy-policy";
    QTest::newRow("query and user dropped") << "https://u:p@zorva.net/x?y=1#z" << "https://zorva.net/privacy-policy";
    QTest::newRow("no host") << "api/v1" << "";
  }
  void servicePages() {
    QFETCH(QString, base);
    QFETCH(QString, page);
    QCOMPARE(AppShell::servicePageURL(base, QStringLiteral("/privacy-policy")).toString(), page);
  }
};

ZORVA_GUI_TEST_MAIN(SignInScreensTest)
#include "tst_signin_screens.moc"
