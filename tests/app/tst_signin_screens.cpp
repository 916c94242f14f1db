// The sign-in screens, loaded offscreen against the loopback stand-in: the
// resend countdown with an injected tick, the code boxes completing once,
// "Продолжить" for blank input, the legal links, dark colours under a light
// theme, the whole flow by keyboard alone, small windows, and screenshots.
#include "AppTestSupport.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "StandInServer.h"
#include "app/ResendCountdown.h"
#include "designsystem/Palette.h"
#include "app/LoginFlow.h"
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
using standin::Reply;
using standin::StandInServer;

using test::click;
using test::findItem;
using test::typeText;

namespace {

QColor dark(const char* name) { return *design::resolvePaletteColor(QString::fromLatin1(name), true); }

// The focus ring a control draws inside itself is showing.
bool ringShown(QQuickItem* control) {
  if (!control) return false;
  for (QQuickItem* child : control->childItems())
    if (child->property("shown").isValid() && child->inherits("QQuickRectangle"))
      return child->property("shown").toBool() && child->isVisible();
  return false;
}

// The item's rectangle in window coordinates.
QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

}  // namespace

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
  Appearance::Scheme schemeBefore = Appearance::Scheme::System;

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
  // The red of the flow's error texts, by its name in the flow's palette.
  QColor flowRed() const { return qvariant_cast<QObject*>(view->property("colors"))->property("systemRed").value<QColor>(); }
  QString focusName() const { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); }
  QImage grab() const {
    QImage shot = window->grabWindow();
    shot.setDevicePixelRatio(1);
    return shot.scaled(window->size());
  }
  // Grey level of the window at a point of an item (item coordinates).
  int levelAt(const QImage& shot, QQuickItem* item, QPointF at) const {
    return shot.pixelColor(item->mapToScene(at).toPoint()).lightness();
  }

  void toCodeScreen() {
    flow()->setEmailInput(QStringLiteral("new@zorva.local"));
    click(item("continueButton"));
    QVERIFY(test::spinUntil([&] { return flow()->currentScreen() == LoginFlow::Screen::Code; }));
    QVERIFY(test::spinUntil([&] { return item("pinCode") != nullptr; }));
  }

  void screenshot(const QString& name) {
    QVERIFY(test::saveScreenshot(window.get(), test::screenshotDir(), name));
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
    schemeBefore = Appearance::shared().forcedScheme();
    server.clearRequests();
    standin::installAuthService(server);
    show();
  }
  void cleanup() {
    window.reset();
    Appearance::shared().setForcedScheme(schemeBefore);
  }

  void continueNeedsNonBlankEmail_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("sent");
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("spaces and tabs") << " \t  " << false << false;
    QTest::newRow("an address") << "anna@zorva.local" << true << true;
    QTest::newRow("padded address, sent as typed") << "  anna@zorva.local  " << true << true;
    QTest::newRow("no @: refused here") << "anna" << true << false;
    QTest::newRow("no dot in the domain") << "anna@zorva" << true << false;
    QTest::newRow("two @") << "anna@@zorva.local" << true << false;
    QTest::newRow("blank inside") << "an na@zorva.local" << true << false;
  }
  void continueNeedsNonBlankEmail() {
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(bool, sent);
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
    // The request waits for the stored token, which is read off the UI thread.
    if (sent) QVERIFY(test::spinUntil([&] { return !server.requestsTo(QStringLiteral("/auth/email")).isEmpty(); }));
    // (A sent address moves on to the code screen.)
    if (QQuickItem* shownError = sent ? nullptr : item("emailErrorText"))
      QCOMPARE(shownError->isVisible(), enabled);
    if (enabled && !sent) {
      QQuickItem* emailError = item("emailErrorText");
      // The reason stands right under the field, which keeps the focus, so
      // the correction typed next lands in it and clears the reason.
      QCOMPARE(flow()->emailError(), LoginFlow::invalidEmailText);
      test::polishWindow(window.get());
      const QRectF under = sceneRect(emailError);
      QVERIFY(sceneRect(field).bottom() <= under.top());
      QVERIFY(under.bottom() <= sceneRect(button).top());
      QVERIFY(test::spinUntil([&] { return field->hasActiveFocus(); }));
      typeText(window.get(), QStringLiteral("@zorva.local"));
      QVERIFY(flow()->emailInput().endsWith(QStringLiteral("@zorva.local")));
      QVERIFY(!emailError->isVisible());
    }
    // A request sent after the click goes the same way: one the click sent
    // (or a second one) would have reached the service before it.
    test::wait(f.shell->auth()->requestEmailCode(QStringLiteral("control@zorva.local")));
    const auto requests = server.requestsTo(QStringLiteral("/auth/email"));
    QCOMPARE(requests.size(), sent ? 2 : 1);
    QCOMPARE(QJsonDocument::fromJson(requests.last().body)["email"].toString(), QStringLiteral("control@zorva.local"));
  }

  void startScreenScreenshot() {
    // The providers' marks are drawn, in their own colours, on their buttons.
    for (const char* name : {"googleButton", "vkButton", "yandexButton"}) {
      QQuickItem* mark = nullptr;
      for (QQuickItem* candidate : item(name)->findChildren<QQuickItem*>())
        if (candidate->inherits("QQuickImage")) mark = candidate;
      QVERIFY2(mark, name);
      QVERIFY(test::spinUntil([&] { return mark->property("status").toInt() == 1; }));  // Image.Ready
      QVERIFY2(mark->property("paintedWidth").toReal() > 0, name);
    }
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    screenshot(QStringLiteral("signin-start-light-theme"));
    f.shell->auth()->setErrorMessage(QStringLiteral("Не удалось отправить код. Проверьте email."));
    screenshot(QStringLiteral("signin-start-error"));
  }

  // Every screen of the flow draws with the dark palette whatever the
  // theme, and its boxes stand out from the near-black background.
  void darkWhateverTheTheme_data() {
    QTest::addColumn<Appearance::Scheme>("scheme");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("light theme") << Appearance::Scheme::Light << QStringLiteral("light-theme");
    QTest::newRow("dark theme") << Appearance::Scheme::Dark << QStringLiteral("dark-theme");
  }
  void darkWhateverTheTheme() {
    QFETCH(Appearance::Scheme, scheme);
    QFETCH(QString, suffix);
    Appearance::shared().setForcedScheme(scheme);
    const int backdrop = 24;
    QCOMPARE(grab().pixelColor(3, 3), QColor(24, 24, 24));

    toCodeScreen();
    QQuickItem* pin = item("pinCode");
    QVERIFY(test::spinUntil([&] { return pin->property("isFocused").toBool(); }));
    typeText(window.get(), QStringLiteral("7"));
    auto box = [&](int i) { return findItem(pin, QStringLiteral("pinBox%1").arg(i)); };
    QCOMPARE(box(0)->property("color").value<QColor>(), dark("glassField"));
    QCOMPARE(box(1)->property("color").value<QColor>(), dark("glassFieldActive"));
    QCOMPARE(box(3)->property("color").value<QColor>(), dark("glassField"));
    QQuickItem* digit = nullptr;
    for (QQuickItem* child : box(0)->childItems())
      if (child->property("text").toString() == QLatin1String("7")) digit = child;
    QVERIFY(digit);
    QCOMPARE(digit->property("color").value<QColor>(), dark("textPrimary"));
    // On screen: every box clearly off the background, the active one more, with a caret.
    QQuickItem* caret = findItem(box(1), QStringLiteral("caret"));
    QVERIFY(caret);
    QVERIFY(test::spinUntil([&] { return caret->isVisible(); }));
    const QImage shot = grab();
    const int resting = levelAt(shot, box(3), QPointF(8, 8));
    const int active = levelAt(shot, box(1), QPointF(8, 8));
    QVERIFY2(resting - backdrop >= 14, qPrintable(QString::number(resting)));
    QVERIFY2(active - resting >= 10, qPrintable(QString::number(active)));
    QVERIFY2(levelAt(shot, caret, QPointF(1, caret->height() / 2)) > 180, "the caret shows");
    QVERIFY(!findItem(box(2), QStringLiteral("caret"))->isVisible());
    screenshot(QStringLiteral("signin-code-") + suffix);

    // The e-mail screen's capsule and back button read the same way.
    click(item("backButton"));
    QVERIFY(test::spinUntil([&] { return item("emailCapsule") != nullptr; }));
    QQuickItem* capsule = item("emailCapsule");
    QCOMPARE(capsule->property("color").value<QColor>(), dark("glassField"));
    QVERIFY(test::spinUntil([&] { return item("emailField")->hasActiveFocus(); }));
    const QImage emailShot = grab();
    QVERIFY(levelAt(emailShot, capsule, QPointF(capsule->width() - 40, capsule->height() / 2)) - backdrop >= 14);
    QVERIFY(levelAt(emailShot, item("backButton"), QPointF(5, 5)) - backdrop >= 14);
    screenshot(QStringLiteral("signin-email-") + suffix);
  }

  // The flow by keyboard alone: Tab in reading order with a visible ring,
  // Return sends the address and takes the focus off the field, the code is
  // typed into the boxes, and the back button answers Return.
  void keyboardAlone() {
    // The start screen gives the field the focus a moment after it shows.
    QVERIFY(test::spinUntil([&] { return flow()->isEmailFocused(); }));
    QVERIFY(test::spinUntil([&] { return item("emailField")->hasActiveFocus(); }));
    QStringList order;
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(window.get(), Qt::Key_Tab);
      order << focusName();
      if (focusName() != QLatin1String("emailField")) QVERIFY2(ringShown(window->activeFocusItem()), qPrintable(focusName()));
    }
    // "Продолжить" is left out while it is disabled (no address yet).
    QCOMPARE(order, (QStringList{"termsLink", "privacyLink", "appleButton", "googleButton", "vkButton", "yandexButton",
                                 "emailField", "termsLink"}));
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("emailField"));
    QVERIFY(!ringShown(item("yandexButton")));
    typeText(window.get(), QStringLiteral("keys@zorva.local"));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("continueButton"));
    QVERIFY(ringShown(item("continueButton")));
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("emailField"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(!item("emailField")->hasActiveFocus());  // sending takes the focus off the field
    QVERIFY(!flow()->isEmailFocused());
    QVERIFY(test::spinUntil([&] { return item("pinCode") != nullptr; }));
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email")).size(), 1);

    // Away from the boxes and back by Tab; then the back button by Return.
    QQuickItem* pin = item("pinCode");
    QVERIFY(test::spinUntil([&] { return pin->property("isFocused").toBool(); }));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("backButton"));
    QVERIFY(ringShown(item("backButton")));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QVERIFY(pin->property("isFocused").toBool());
    typeText(window.get(), QStringLiteral("12"));
    QCOMPARE(flow()->codeInput(), QStringLiteral("12"));
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("backButton"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return flow()->currentScreen() == LoginFlow::Screen::Email; }));
    QVERIFY(test::spinUntil([&] { return item("emailField") && item("emailField")->hasActiveFocus(); }));
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("getCodeButton"));
    QVERIFY(ringShown(item("getCodeButton")));
  }

  // At the window's smallest size and below, with the error text and the
  // spinner showing, nothing overlaps: the page scrolls instead.
  void smallWindows_data() {
    QTest::addColumn<int>("height");
    QTest::newRow("the main window's minimum") << 570;
    QTest::newRow("shorter still") << 380;
  }
  void smallWindows() {
    QFETCH(int, height);
    window->resize(800, height);
    Reply slow = Reply::json(R"({"message":"ok"})");
    slow.hang = true;
    server.setReply("POST", QStringLiteral("/auth/email"), slow);
    flow()->setEmailInput(QStringLiteral("slow@zorva.local"));
    flow()->submitEmail();
    QVERIFY(test::spinUntil([&] { return item("spinner")->isVisible(); }));
    f.shell->auth()->setErrorMessage(QStringLiteral("Не удалось отправить код. Проверьте email. Попробуйте ещё раз чуть позже."));
    // Laid out anew with the text: it stands below the logo.
    QVERIFY(test::spinUntil([&] {
      return item("errorText")->isVisible() && sceneRect(item("logo")).bottom() <= sceneRect(item("errorText")).top() &&
             sceneRect(item("errorText")).bottom() <= sceneRect(item("appleButton")).top();
    }));
    const QRectF error = sceneRect(item("errorText"));
    const QRectF field = sceneRect(item("emailField"));
    const QRectF button = sceneRect(item("continueButton"));
    const QRectF spinner = sceneRect(item("spinner"));
    const QRectF footer = sceneRect(item("termsLink"));
    QVERIFY2(sceneRect(item("logo")).bottom() <= error.top(), qPrintable(QStringLiteral("%1 %2").arg(sceneRect(item("logo")).bottom()).arg(error.top())));
    QVERIFY(error.bottom() <= sceneRect(item("appleButton")).top());
    QCOMPARE(item("errorText")->property("color").value<QColor>(), flowRed());
    QVERIFY(field.bottom() <= button.top());
    QVERIFY(button.bottom() <= spinner.top());
    QVERIFY2(spinner.bottom() + 16 <= footer.top(), qPrintable(QStringLiteral("%1 %2").arg(spinner.bottom()).arg(footer.top())));
    // Whatever does not fit can be scrolled to.
    QQuickItem* scroller = item("startScroller");
    QVERIFY(footer.bottom() + 24 <= sceneRect(scroller).top() + scroller->property("contentHeight").toDouble() + 0.5);
    QCOMPARE(scroller->property("contentHeight").toDouble() > scroller->height(), footer.bottom() + 24 > height + 0.5);
    screenshot(QStringLiteral("signin-start-height-%1").arg(height));

    // The e-mail and code screens keep their column clear of the back button.
    server.setReply("POST", QStringLiteral("/auth/email"), Reply::json(R"({"message":"ok"})"));
    standin::installAuthService(server);
    flow()->setEmailInput(QStringLiteral("new@zorva.local"));
    flow()->submitEmail();
    QVERIFY(test::spinUntil([&] { return item("pinCode") != nullptr; }));
    QVERIFY(test::spinUntil([&] { return sceneRect(item("backButton")).bottom() + 32 <= sceneRect(item("titleBlock")).top() + 0.5; }));
    QVERIFY(test::spinUntil([&] { return sceneRect(item("titleBlock")).bottom() + 24 <= sceneRect(item("pinCode")).top() + 0.5; }));
    screenshot(QStringLiteral("signin-code-height-%1").arg(height));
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
    // Three digits send nothing: the one request below, for the fourth, would
    // come after one sent for them.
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
    QCOMPARE(item("errorText")->property("color").value<QColor>(), flowRed());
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
