// The application object's own behaviour against the loopback stand-in: the
// root view's routing (splash, offline, sign-in, main window), the offline
// screen leaving by itself, the consent gate (in the real main window too),
// activations, the menu command, one running copy and notification clicks
// over D-Bus.
#include "support/WebEngineTestSupport.h"
#include "AppTestSupport.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "StandInServer.h"
#include "app/AppShell.h"
#include "app/ConsentGate.h"
#include "app/ThemeManager.h"
#include "app/DeepLinkHandler.h"
#include "app/NotificationTaps.h"
#include "platform/DesktopNotifications.h"
#include "app/RootRouter.h"
#include "app/SingleInstance.h"
#include "window/WindowComposition.h"
#include "chat/ChatRecords.h"
#include "chatviewmodel/ChatViewModel.h"
#include "mainwindow/MainWindowController.h"
#include "mediaviewmodel/ImageViewer.h"
#include "mainwindow/WindowSheets.h"
#include "projectsviewmodel/ProjectsViewModel.h"
#include "sidebar/SidebarController.h"
#include "platform/Appearance.h"
#include "platform/FileDialogPlaces.h"
#include "platform/FileReveal.h"
#include "platform/LinkOpener.h"
#include "platform/QtTranslations.h"
#include "chat/ChatService.h"
#include "platform/NotificationCenter.h"
#include "support/PointerProbe.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusAbstractAdaptor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <QtEndian>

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
using Screen = RootRouter::Screen;

namespace {

// Plays the desktop's notification service on its own bus connection.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  uint nextId = 41;
  QStringList summaries;
 public Q_SLOTS:
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&, const QStringList&,
              const QVariantMap&, int) {
    summaries << summary;
    return ++nextId;
  }
};

// A copy already running, as a second start finds it.
enum class Peer { quitsUnread, stuck, hangsUpAfterReading };

// Items are reached both as visual children and as QObject children: each
// object is looked at once, or a deep window costs twice per level.
QObject* findObject(QObject* root, const QString& name) {
  QSet<QObject*> seen;
  QList<QObject*> pending{root};
  while (!pending.isEmpty()) {
    QObject* object = pending.takeLast();
    if (seen.contains(object)) continue;
    seen.insert(object);
    if (object->objectName() == name) return object;
    if (auto* item = qobject_cast<QQuickItem*>(object))
      for (QQuickItem* child : item->childItems()) pending << child;
    for (QObject* child : object->children()) pending << child;
  }
  return nullptr;
}

// Every item under `root` whose class inherits `className`.
void collect(QQuickItem* root, const char* className, QList<QQuickItem*>& out) {
  if (root->inherits(className)) out << root;
  for (QQuickItem* child : root->childItems()) collect(child, className, out);
}

// WCAG's contrast of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

}  // namespace

class AppRootTest : public QObject {
  Q_OBJECT

  StandInServer server;
  standin::AuthService* accounts = nullptr;

  // The main window as the app loads it.
  static void loadMainWindow(QQmlApplicationEngine& engine, AppShell& shell) {
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    engine.load(QUrl(QStringLiteral("qrc:/Zorva/App/Main.qml")));
  }
  // Shown and active, so that keys reach it.
  static bool activate(QQuickWindow* window) {
    if (!QTest::qWaitForWindowExposed(window)) return false;
    window->requestActivate();
    return test::spinUntil([&] { return window->isActive(); });
  }

  // The main window as the app loads it, signed in and showing the main
  // screen, with its controller; the window is null when it did not get there.
  struct SignedIn {
    QQuickWindow* window = nullptr;
    MainWindowController* controller = nullptr;
  };
  SignedIn signedInWindow(QQmlApplicationEngine& engine, test::ShellFixture& f) {
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window || !activate(window)) return {};
    signIn(*f.shell);
    QObject* home = nullptr;
    if (!test::spinUntil([&] {
          return f.shell->router()->screen() == Screen::Main && (home = findObject(window, QStringLiteral("homeView")));
        }))
      return {};
    return {window, home->property("controller").value<MainWindowController*>()};
  }

  void signIn(AppShell& shell) {
    test::wait(shell.auth()->requestEmailCode(QStringLiteral("root@zorva.local")));
    test::wait(shell.auth()->validateCode(standin::AuthService::demoCode));
    QVERIFY(shell.auth()->isAuthenticated());
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(server.listen());
    accounts = &standin::installAuthService(server);
    standin::installChatService(server);
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
    qputenv(ChatService::socketURLEnvironment, server.webSocketURL(QString()).toString().toUtf8());
  }
  void init() {
    UserDefaults::standard().remove(ConsentGate::storageKey);
    UserDefaults::standard().remove(ReviewManager::sessionCountKey);
  }

  // ---- routing ----------------------------------------------------------------

  void routeTable_data() {
    QTest::addColumn<bool>("networkError");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<Screen>("screen");
    QTest::newRow("signed out") << false << false << Screen::SignIn;
    QTest::newRow("offline without session") << true << false << Screen::Offline;
    QTest::newRow("signed in") << false << true << Screen::Main;
    QTest::newRow("signed in, network lost: stays in the main window") << true << true << Screen::Main;
  }
  void routeTable() {
    QFETCH(bool, networkError);
    QFETCH(bool, authenticated);
    QFETCH(Screen, screen);
    QCOMPARE(RootRouter::route(networkError, authenticated), screen);
  }

  void splashUntilFirstCheckThenSignIn() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    RootRouter& router = *f.shell->router();
    QSignalSpy hidden(&router, &RootRouter::splashHidden);
    QVERIFY(router.showSplash());
    QCOMPARE(router.screen(), Screen::SignIn);  // built under the splash
    QVERIFY(test::spinUntil([&] { return !router.showSplash(); }));
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(hidden.first().first().toBool(), true);  // the check ended while the splash was up: fade
    QVERIFY(router.splashFades());
    QCOMPARE(router.screen(), Screen::SignIn);

    // Signing in shows the main window; signing out goes back to sign-in, the splash never returns.
    signIn(*f.shell);
    QCOMPARE(router.screen(), Screen::Main);
    f.shell->auth()->logout();
    QCOMPARE(router.screen(), Screen::SignIn);
    QVERIFY(!router.showSplash());
  }

  // The window's first frame is the splash alone; the routed screen is made
  // right after it, under the splash, which then leaves as the check says.
  void firstFrameIsTheSplash() {
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(window);
    QObject* routed = findObject(window, QStringLiteral("routedScreen"));
    QObject* splash = findObject(window, QStringLiteral("splash"));
    QVERIFY(routed && splash);
    QVERIFY(!routed->property("item").value<QObject*>());
    QCOMPARE(splash->property("opacity").toDouble(), 1.0);
    // The logo is drawn by the app's own icon renderer, at the size asked.
    QObject* logo = findObject(window, QStringLiteral("splashLogo"));
    QVERIFY(logo);
    QCOMPARE(logo->property("status").toInt(), 1);  // Image.Ready
    QCOMPARE(logo->property("implicitWidth").toDouble(), 200.0);
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    if (!qEnvironmentVariableIsEmpty("ZORVA_SCREENSHOT_DIR") && QTest::qWaitForWindowExposed(window))
      window->grabWindow().save(qEnvironmentVariable("ZORVA_SCREENSHOT_DIR") + QStringLiteral("/splash.png"));
    QVERIFY(test::spinUntil([&] { return routed->property("item").value<QObject*>() != nullptr; }));
    QVERIFY(swapped.count() >= 1);
    QVERIFY(test::spinUntil([&] { return !splash->property("visible").toBool(); }));
  }

  void routerMadeAfterTheCheckShowsNoSplash() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QVERIFY(test::spinUntil([&] { return f.shell->auth()->isInitialCheckComplete(); }));
    RootRouter late(*f.shell->auth());
    QVERIFY(!late.showSplash());
    QVERIFY(!late.splashFades());
  }

  void offlineLeavesByItselfWhenTheNetworkReturns() {
    // The service's port refuses connections at launch: offline.
    test::RefusingPort refusing;
    const quint16 port = refusing.port();
    test::ShellFixture f;
    f.make(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
    RootRouter& router = *f.shell->router();
    QVERIFY(test::spinUntil([&] { return !router.showSplash(); }, 15000));
    QCOMPARE(router.screen(), Screen::Offline);

    // Still offline: "network available" retries and comes back to the offline screen.
    NotificationCenter::defaultCenter().post(notifications::networkDidBecomeAvailable);
    QCOMPARE(router.screen(), Screen::SignIn);  // during the check
    QVERIFY(test::spinUntil([&] { return router.screen() == Screen::Offline; }, 15000));

    // The service comes up on that port; the network's return alone takes the window on.
    StandInServer late;
    refusing.release();
    QVERIFY(late.listen(port));
    standin::installAuthService(late);
    NotificationCenter::defaultCenter().post(notifications::networkDidBecomeAvailable);
    QVERIFY(test::spinUntil([&] { return late.requestsTo(QStringLiteral("/user")).size() == 1; }));
    QVERIFY(test::spinUntil([&] { return !f.shell->auth()->isLoading() && router.screen() == Screen::SignIn; }));
    test::deliverQueued();
    QCOMPARE(router.screen(), Screen::SignIn);

    // Away from the offline screen the notification starts nothing: no check
    // under way at once (above, one was), and none reaching the service
    // before one sent after it.
    NotificationCenter::defaultCenter().post(notifications::networkDidBecomeAvailable);
    QVERIFY(!f.shell->auth()->isLoading());
    test::wait(f.shell->auth()->checkAuth(false));
    QCOMPARE(late.requestsTo(QStringLiteral("/user")).size(), 2);
  }

  // ---- consent ----------------------------------------------------------------

  void consentOnlyByAccepting() {
    UserDefaults& defaults = UserDefaults::standard();
    ConsentGate gate(defaults, QStringLiteral("https://zorva.example/"));
    QCOMPARE(gate.privacyPolicyURL(), QUrl(QStringLiteral("https://zorva.example/privacy")));
    QVERIFY(!gate.consentGiven());
    gate.decline();
    gate.decline();
    QVERIFY(gate.showDeclineAlert());
    QVERIFY(!defaults.contains(ConsentGate::storageKey));
    gate.dismissDeclineAlert();
    QVERIFY(!gate.showDeclineAlert());
    QVERIFY(!gate.consentGiven());
    gate.accept();
    QVERIFY(gate.consentGiven());
    QCOMPARE(defaults.boolean(ConsentGate::storageKey), std::optional<bool>(true));
    // A new start reads it back.
    ConsentGate again(defaults, QString());
    QVERIFY(again.consentGiven());
    QVERIFY(again.privacyPolicyURL().isEmpty());  // no website setting: no link
  }

  void privacyPage_data() {
    QTest::addColumn<QString>("website");
    QTest::addColumn<QString>("page");
    QTest::newRow("plain") << "https://zorva.net" << "https://zorva.net/privacy";
    QTest::newRow("trailing slash") << "https://zorva.net/" << "https://zorva.net/privacy";
    QTest::newRow("loopback demo") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/privacy";
    QTest::newRow("no scheme") << "zorva.net" << "";
    QTest::newRow("other scheme") << "file:///etc" << "";
    QTest::newRow("empty") << "" << "";
  }
  void privacyPage() {
    QFETCH(QString, website);
    QFETCH(QString, page);
    QCOMPARE(ConsentGate::pageURL(website, QStringLiteral("/privacy")).toString(), page);
  }

  void consentSheetInTheMainWindow() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    {
      QQmlApplicationEngine engine;
      loadMainWindow(engine, *f.shell);
      QCOMPARE(engine.rootObjects().size(), 1);
      auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      QVERIFY(window);
      QObject* sheet = findObject(window, QStringLiteral("consentSheet"));
      QVERIFY(sheet);
      QVERIFY(test::spinUntil([&] { return sheet->property("opened").toBool(); }));

      // Escape declines: the alert comes, nothing is stored, the sheet stays.
      QVERIFY(activate(window));
      QTest::keyClick(window, Qt::Key_Escape);
      QVERIFY(test::spinUntil([&] { return f.shell->consent()->showDeclineAlert(); }));
      QVERIFY(!UserDefaults::standard().contains(ConsentGate::storageKey));
      QVERIFY(sheet->property("visible").toBool());
      // Escape again closes only the alert.
      QTest::keyClick(window, Qt::Key_Escape);
      QVERIFY(test::spinUntil([&] { return !f.shell->consent()->showDeclineAlert(); }));
      QVERIFY(sheet->property("visible").toBool());

      // Closing the window records nothing either.
      window->close();
      QVERIFY(!UserDefaults::standard().contains(ConsentGate::storageKey));
      QVERIFY(!f.shell->consent()->consentGiven());
    }
    {
      // Next start: the sheet is there again; Return accepts.
      f.make(server.apiBaseURL());
      QQmlApplicationEngine engine;
      loadMainWindow(engine, *f.shell);
      auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      QObject* sheet = findObject(window, QStringLiteral("consentSheet"));
      QVERIFY(test::spinUntil([&] { return sheet->property("opened").toBool(); }));
      QVERIFY(activate(window));
      QTest::keyClick(window, Qt::Key_Return);
      QVERIFY(test::spinUntil([&] { return !sheet->property("visible").toBool(); }));
      QCOMPARE(UserDefaults::standard().boolean(ConsentGate::storageKey), std::optional<bool>(true));
    }
    {
      // A start with consent does not even make the sheet.
      f.make(server.apiBaseURL());
      QQmlApplicationEngine engine;
      loadMainWindow(engine, *f.shell);
      auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      // The content is there and enabled: a sheet would have come with it.
      QVERIFY(test::spinUntil([&] { return findObject(window, QStringLiteral("contentView")); }));
      test::deliverQueued();
      QVERIFY(!findObject(window, QStringLiteral("consentSheet")));
      QVERIFY(findObject(window, QStringLiteral("contentView"))->property("enabled").toBool());
    }
  }

  // While the sheet is up no key reaches the screen behind it (not even the
  // e-mail field that takes the focus by itself), Tab stays in the sheet with
  // a visible ring, Return closes the alert; after accepting, the sign-in
  // screen has the keyboard.
  void consentSheetKeepsTheKeyboard() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QObject* sheet = findObject(window, QStringLiteral("consentSheet"));
    QVERIFY(test::spinUntil([&] { return sheet->property("opened").toBool(); }));
    QVERIFY(activate(window));
    QVERIFY(test::spinUntil([&] { return !f.shell->router()->showSplash(); }));
    // The start screen asks for the e-mail field's focus 0.3 s after it shows.
    QObject* start = nullptr;
    QVERIFY(test::spinUntil([&] {
      QObject* loader = findObject(window, QStringLiteral("signInScreen"));
      start = loader ? loader->property("item").value<QObject*>() : nullptr;
      return start && start->property("flow").value<QObject*>();
    }));
    QObject* flow = start->property("flow").value<QObject*>();
    QVERIFY(test::spinUntil([&] { return flow->property("isEmailFocused").toBool(); }));
    auto* field = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("emailField")));
    QVERIFY(field);
    QVERIFY(!field->hasActiveFocus());
    for (QChar c : QStringLiteral("typed"))
      QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), {});
    QCOMPARE(field->property("text").toString(), QString());

    // Tab goes round the sheet's three controls, each with its ring.
    auto* panel = qvariant_cast<QQuickItem*>(sheet->property("contentItem"));
    QStringList order;
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      QQuickItem* focused = window->activeFocusItem();
      QVERIFY2(focused && panel->isAncestorOf(focused), focused ? qPrintable(focused->objectName() + QLatin1Char(' ') + QString::fromLatin1(focused->metaObject()->className())) : "none");
      order << focused->objectName();
      bool ring = false;
      for (QQuickItem* child : focused->childItems())
        if (child->property("shown").isValid()) ring = child->property("shown").toBool() && child->isVisible();
      QVERIFY2(ring, qPrintable(focused->objectName()));
    }
    QCOMPARE(order, (QStringList{"privacyPolicyLink", "declineButton", "acceptButton", "privacyPolicyLink"}));

    // Escape brings the alert; Return closes it, and the sheet stays.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return f.shell->consent()->showDeclineAlert(); }));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return !f.shell->consent()->showDeclineAlert(); }));
    QVERIFY(sheet->property("visible").toBool());
    QVERIFY(!f.shell->consent()->consentGiven());

    // Return on the sheet accepts, even with "Отклонить" focused.
    for (int i = 0; i < 3 && window->activeFocusItem()->objectName() != QLatin1String("declineButton"); ++i)
      QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("declineButton"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return !sheet->property("visible").toBool(); }));
    QVERIFY(f.shell->consent()->consentGiven());
    QVERIFY(!f.shell->consent()->showDeclineAlert());
    QVERIFY(test::spinUntil([&] { return field->hasActiveFocus(); }));
    for (QChar c : QStringLiteral("me@x"))
      QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), {});
    QCOMPARE(field->property("text").toString(), QStringLiteral("me@x"));
  }

  // Signed in without consent and with the tour due: the consent sheet alone
  // holds the keyboard and keeps it, so no two sheets take it from each other
  // at every turn of the event loop (the window spun at full speed and took
  // minutes to quit); once consent is given, the tour comes and holds it.
  void consentAndTourHoldTheKeyboardInTurn() {
    UserDefaults::standard().remove(WindowSheets::hasSeenAppOnboardingKey);
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QObject* consent = findObject(window, QStringLiteral("consentSheet"));
    QVERIFY(consent);
    // Two sheets that take the keyboard from each other keep the event loop
    // busy for good, so that no wait of the test would end: past a bound the
    // count closes the sheets, and the test fails instead of hanging.
    int changes = 0;
    bool runaway = false;
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [&] {
      if (++changes < 1000 || runaway) return;
      runaway = true;
      for (const char* name : {"onboardingTourSheet", "consentSheet"})
        if (QObject* sheet = findObject(window, QString::fromLatin1(name))) QMetaObject::invokeMethod(sheet, "close");
    });
    QVERIFY(test::spinUntil([&] { return consent->property("opened").toBool(); }));
    QVERIFY(activate(window));
    signIn(*f.shell);
    MainWindowController* controller = nullptr;
    QVERIFY(test::spinUntil([&] {
      QObject* home = findObject(window, QStringLiteral("homeView"));
      controller = home ? home->property("controller").value<MainWindowController*>() : nullptr;
      return controller && controller->sheets()->showingAppOnboarding();
    }));
    // A number of turns of the event loop, in which nothing moves the keyboard.
    const auto turns = [] {
      for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
      }
    };
    const auto holds = [&](QObject* sheet) {
      auto* panel = qvariant_cast<QQuickItem*>(sheet->property("contentItem"));
      QQuickItem* focused = window->activeFocusItem();
      return panel && focused && (focused == panel || panel->isAncestorOf(focused));
    };

    turns();
    QVERIFY(!runaway);
    QVERIFY(holds(consent));
    // The tour that is due waits: no sheet shows over the consent without the keys.
    QObject* early = findObject(window, QStringLiteral("onboardingTourSheet"));
    QVERIFY(!early || !early->property("visible").toBool());
    changes = 0;
    turns();
    QCOMPARE(changes, 0);
    // The same turns do see the keyboard move: taken by an item of the
    // window, it goes back to the consent sheet, and then it stays.
    QQuickItem elsewhere(window->contentItem());
    elsewhere.forceActiveFocus();
    turns();
    QVERIFY(changes >= 2);
    QVERIFY(holds(consent));
    changes = 0;
    turns();
    QCOMPARE(changes, 0);

    // Once consent is given the tour comes and holds the keyboard, alone.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(f.shell->consent()->consentGiven());
    QObject* tour = nullptr;
    QVERIFY(test::spinUntil([&] {
      tour = findObject(window, QStringLiteral("onboardingTourSheet"));
      return tour && tour->property("opened").toBool() && holds(tour);
    }));
    QVERIFY(!consent->property("visible").toBool());
    changes = 0;
    turns();
    QCOMPARE(changes, 0);
    QVERIFY(holds(tour));
    f.shell->auth()->logout();
  }

  // The window has a minimum size, and at it the consent sheet fits: its
  // text scrolls and both buttons stay in the window.
  void minimumSizeKeepsTheSheetUsable() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QCOMPARE(window->minimumSize(), QSize(800, 600));
    QObject* sheet = findObject(window, QStringLiteral("consentSheet"));
    QVERIFY(test::spinUntil([&] { return sheet->property("opened").toBool(); }));
    auto* scroller = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("consentScroller")));
    QVERIFY(scroller);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // At full size nothing scrolls.
    QCOMPARE(sheet->property("height").toDouble(), 640.0);
    QVERIFY(scroller->property("contentHeight").toDouble() <= scroller->height());

    window->resize(800, 600);
    QVERIFY(test::spinUntil([&] { return window->height() == 600; }));
    // Once the sheet is laid out anew its text scrolls, and its buttons stay in view.
    QVERIFY(test::spinUntil([&] { return scroller->property("contentHeight").toDouble() > scroller->height(); }));
    for (const char* name : {"acceptButton", "declineButton"}) {
      auto* button = qobject_cast<QQuickItem*>(findObject(window, QString::fromLatin1(name)));
      const auto inView = [&] {
        const QRectF r = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        return r.top() >= 0 && r.bottom() <= window->height();
      };
      QVERIFY2(test::spinUntil(inView), name);
    }
    auto* link = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("privacyPolicyLink")));
    // Scrolled to the end, the privacy link shows.
    scroller->setProperty("contentY", scroller->property("contentHeight").toDouble() - scroller->height());
    const QRectF linkRect = link->mapRectToItem(scroller, QRectF(0, 0, link->width(), link->height()));
    QVERIFY(linkRect.top() >= 0 && linkRect.bottom() <= scroller->height());
  }

  // The window behind the screens wears the routed screen's background: the
  // dark sign-in (also under the splash) whatever the theme, the theme's own
  // for the main window. The menu bar, in the app's font, wears the same: no
  // light band over the dark sign-in.
  void backdropAndMenuBarFollowTheScreens() {
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* splash = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("splash")));
    QVERIFY(f.shell->router()->showSplash());
    QCOMPARE(window->color(), QColor(24, 24, 24));
    QCOMPARE(splash->property("color").value<QColor>(), QColor(24, 24, 24));
    auto* bar = qvariant_cast<QQuickItem*>(window->property("menuBar"));
    QVERIFY(bar);
    QCOMPARE(bar->property("font").value<QFont>().family(), QStringLiteral("Inter"));
    auto* barBackground = qvariant_cast<QQuickItem*>(bar->property("background"));
    QCOMPARE(barBackground->property("color").value<QColor>(), QColor(24, 24, 24));
    QVERIFY(test::spinUntil([&] { return !f.shell->router()->showSplash(); }));
    QCOMPARE(f.shell->router()->screen(), Screen::SignIn);
    QCOMPARE(barBackground->property("color").value<QColor>(), QColor(24, 24, 24));

    signIn(*f.shell);
    QVERIFY(test::spinUntil([&] { return f.shell->router()->screen() == Screen::Main; }));
    QCOMPARE(window->color(), QColor(Qt::white));
    QCOMPARE(barBackground->property("color").value<QColor>(), QColor(Qt::white));
    Appearance::shared().setForcedScheme(Appearance::Scheme::Dark);
    QCOMPARE(window->color(), QColor(24, 24, 24));
    QCOMPARE(barBackground->property("color").value<QColor>(), QColor(24, 24, 24));

    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
    f.shell->auth()->logout();
  }

  // ---- menu command and settings ---------------------------------------------------

  void newChatPostsOnlyTheNotification() {
    test::ShellFixture f;
    f.make(server.apiBaseURL(), false);
    int posted = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::newChat, &context, [&](const Notification& n) {
      ++posted;
      QVERIFY(!n.object.isValid());
      QVERIFY(n.userInfo.isEmpty());
    });
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    f.make(server.apiBaseURL(), false);
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(activate(window));
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(posted, 1);

    // The settings window is one window, made on the shell's first request
    // (nothing of it is read at start) and raised on each.
    QVERIFY(!findObject(window, QStringLiteral("settingsWindow")));
    f.shell->openSettings();
    auto* settings = qobject_cast<QQuickWindow*>(findObject(window, QStringLiteral("settingsWindow")));
    QVERIFY(settings);
    QVERIFY(settings->isVisible());
    settings->close();
    f.shell->openSettings();
    QCOMPARE(qobject_cast<QQuickWindow*>(findObject(window, QStringLiteral("settingsWindow"))), settings);
    QVERIFY(settings->isVisible());
    QCOMPARE(settings->title(), QStringLiteral("Основные"));
    QCOMPARE(settings->minimumSize(), QSize(720, 520));
  }

  // Every shortcut of the windows works when only a Russian layout is on: the
  // key arrives as its Cyrillic letter, with the US key's scan code.
  void shortcutsByTheKeysPlace_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Ctrl+N (Т): new chat") << 0x422 << QStringLiteral("т") << 57u << QStringLiteral("newChat");
    QTest::newRow("Ctrl+, (Б): settings") << 0x411 << QStringLiteral("б") << 59u << QStringLiteral("settings");
    QTest::newRow("Ctrl+Q (Й): quit") << 0x419 << QStringLiteral("й") << 24u << QStringLiteral("quit");
    QTest::newRow("Ctrl+Ы (the S key): nothing") << 0x42B << QStringLiteral("ы") << 39u << QString();
  }
  void shortcutsByTheKeysPlace() {
    QFETCH(int, qtKey);
    QFETCH(QString, text);
    QFETCH(quint32, scanCode);
    QFETCH(QString, outcome);
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    test::ShellFixture f;
    f.make(server.apiBaseURL(), false);
    int posted = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::newChat, &context, [&](const Notification&) { ++posted; });
    QQmlApplicationEngine engine;
    QSignalSpy quit(&engine, &QQmlEngine::quit);
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(activate(window));
    const auto settingsShown = [window] {
      auto* settings = qobject_cast<QQuickWindow*>(findObject(window, QStringLiteral("settingsWindow")));
      return settings && settings->isVisible();
    };

    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::ControlModifier, scanCode, 0, 0, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::ControlModifier, scanCode, 0, 0, text);
    QCoreApplication::sendEvent(window, &release);
    QCoreApplication::processEvents();

    QCOMPARE(posted, outcome == QStringLiteral("newChat") ? 1 : 0);
    QCOMPARE(settingsShown(), outcome == QStringLiteral("settings"));
    QCOMPARE(quit.count(), outcome == QStringLiteral("quit") ? 1 : 0);
  }

  // The settings window by keyboard: Tab shows where the focus is, Escape and
  // Ctrl+W (also by the key's place) close it.
  void settingsWindowByKeyboard() {
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    test::ShellFixture f;
    f.make(server.apiBaseURL(), false);
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(activate(window));
    QQuickWindow* settings = nullptr;
    auto open = [&] {
      f.shell->openSettings();
      settings = qobject_cast<QQuickWindow*>(findObject(window, QStringLiteral("settingsWindow")));
      return settings && activate(settings);
    };

    QVERIFY(open());
    QTest::keyClick(settings, Qt::Key_Tab);
    auto* focused = settings->activeFocusItem();
    QVERIFY(focused);
    QVERIFY(focused->property("visualFocus").toBool());
    bool ringShown = false;
    for (QQuickItem* child : focused->childItems())
      ringShown = ringShown || (child->isVisible() && child->property("cornerRadius").isValid());
    QVERIFY2(ringShown, "the focused control draws its focus ring");
    QTest::keyClick(settings, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !settings->isVisible(); }));

    QVERIFY(open());
    QTest::keyClick(settings, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(test::spinUntil([&] { return !settings->isVisible(); }));

    QVERIFY(open());
    QKeyEvent press(QEvent::KeyPress, 0x426, Qt::ControlModifier, 25, 0, 0, QStringLiteral("ц"));
    QCoreApplication::sendEvent(settings, &press);
    QKeyEvent release(QEvent::KeyRelease, 0x426, Qt::ControlModifier, 25, 0, 0, QStringLiteral("ц"));
    QCoreApplication::sendEvent(settings, &release);
    QVERIFY(test::spinUntil([&] { return !settings->isVisible(); }));
  }


  // The save dialog in the main window at its smallest: in the app's words,
  // opening in the folder last used with the proposed name, readable in both
  // appearances. The window's palette, which Qt's open dialog draws with,
  // keeps its current row readable too.
  void saveDialogInTheWindow_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void saveDialogInTheWindow() {
    QFETCH(bool, dark);
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    // Through the stored theme: the shell applies it when it starts, over any
    // scheme forced before.
    UserDefaults::standard().set(ThemeManager::storageKey, dark ? QStringLiteral("Темная") : QStringLiteral("Светлая"));
    QTemporaryDir folder;
    QFile one(folder.filePath(QStringLiteral("снимок.png")));
    QVERIFY(one.open(QIODevice::WriteOnly));
    one.write(QByteArray(4096, 'x'));
    one.close();
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(one.fileName()));
    installQtTranslations(*QCoreApplication::instance());
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(activate(window));
    signIn(*f.shell);
    QVERIFY(test::spinUntil([&] { return f.shell->router()->screen() == Screen::Main; }));
    // At the window's smallest.
    window->resize(window->minimumSize());
    QQmlComponent component(&engine);
    component.setData(R"qml(import Zorva.Ui
SaveFileDialog { suggestedName: "image.png"; title: "Сохранить изображение"; nameFilters: ["PNG (*.png)", "JPEG (*.jpg *.jpeg)"] })qml",
                      QUrl(QStringLiteral("qrc:/test/SaveDialog.qml")));
    std::unique_ptr<QObject> dialog(component.beginCreate(engine.rootContext()));
    QVERIFY2(dialog, qPrintable(component.errorString()));
    dialog->setParent(window);
    component.completeCreate();
    QMetaObject::invokeMethod(dialog.get(), "present");

    QQuickItem* nameField = nullptr;
    QVERIFY(test::spinUntil([&] {
      nameField = test::findInWindow(window, QStringLiteral("fileNameTextField"));
      return nameField && nameField->isVisible();
    }));
    QCOMPARE(nameField->property("text").toString(), QStringLiteral("image.png"));
    QCOMPARE(dialog->property("folder").toUrl(), QUrl::fromLocalFile(folder.path()));
    // The folder's one picture is listed (the listing fills in from a thread).
    QObject* files = test::findInWindow(window, QStringLiteral("saveDialogFiles"));
    QVERIFY(files);
    QVERIFY(test::spinUntil([&] { return files->property("count").toInt() == 1; }));
    QVERIFY(test::spinUntil([&] { return !dialog->property("busy").toBool() && dialog->property("opened").toBool(); }));
    QList<QQuickItem*> labels;
    // The dialog is in the window's overlay, beside its content or under it.
    QQuickItem* top = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
    collect(top, "QQuickText", labels);
    QStringList texts;
    for (QQuickItem* label : labels)
      if (label->isVisible()) texts << label->property("text").toString();
    // The app's own words: "Отмена" as in every alert, sizes in Russian units.
    for (const char* wanted : {"Сохранить изображение", "Имя файла", "Тип файла", "Сохранить", "Отмена", "снимок.png", "4,00 КБ"})
      QVERIFY2(texts.contains(QString::fromUtf8(wanted)), wanted);
    QVERIFY(!texts.contains(QStringLiteral("Отменить")));
    QVERIFY(std::none_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(QStringLiteral("KiB")); }));
    // The sheet follows the appearance: the folder's path and the name read
    // on it, and it fits the smallest window whole.
    const QColor sheet = dialog->property("fill").value<QColor>();
    auto* path = test::findInWindow(window, QStringLiteral("folderPath"));
    QVERIFY(path);
    QCOMPARE(path->property("text").toString(), folder.path());
    QVERIFY(contrast(path->property("color").value<QColor>(), sheet) >= 4.5);
    QVERIFY(contrast(nameField->property("color").value<QColor>(), sheet) >= 4.5);
    QCOMPARE(sheet.lightness() < 128, dark);
    auto* save = test::findInWindow(window, QStringLiteral("saveButton"));
    QVERIFY(save && save->isVisible());
    const QRectF saveRect = save->mapRectToScene(QRectF(0, 0, save->width(), save->height()));
    QVERIFY(QRectF(0, 0, window->width(), window->height()).contains(saveRect));
    QVERIFY(test::saveScreenshot(window, test::screenshotDir(),
                                 dark ? QStringLiteral("save-dialog-dark") : QStringLiteral("save-dialog-light")));

    // Qt's dialog draws its current row in the window's highlight, blended
    // with its light colour and their transparency dropped: both must be
    // opaque and carry the highlighted text readably.
    auto* palette = qvariant_cast<QObject*>(window->property("palette"));
    QVERIFY(palette);
    const QColor ink = palette->property("highlightedText").value<QColor>();
    for (const char* role : {"highlight", "light", "midlight", "mid"}) {
      const QColor fill = palette->property(role).value<QColor>();
      QVERIFY2(fill.alpha() == 255, role);
      QVERIFY2(contrast(ink, fill) >= 4.5, qPrintable(QString::fromLatin1(role) + u' ' + ink.name() + u' ' + fill.name()));
    }
    QVERIFY(contrast(palette->property("text").value<QColor>(), palette->property("base").value<QColor>()) >= 4.5);

    QMetaObject::invokeMethod(dialog.get(), "close");
    UserDefaults::standard().remove(ThemeManager::storageKey);
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
    f.shell->auth()->logout();
  }

  // The stock menus the window's views open (a chat picture's, a file
  // card's, a message's) and the help texts of its buttons, in the main
  // window and in the settings window, light and dark: an entry that cannot
  // be chosen reads dimmer than one that can, and a help text wears the
  // composer's tooltip, a dark fill with light text, never the system's.
  void stockControlsInTheAppearance_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void stockControlsInTheAppearance() {
    QFETCH(bool, dark);
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    UserDefaults::standard().set(ThemeManager::storageKey, dark ? QStringLiteral("Темная") : QStringLiteral("Светлая"));
    auto restore = qScopeGuard([] {
      UserDefaults::standard().remove(ThemeManager::storageKey);
      Appearance::shared().setForcedScheme(Appearance::Scheme::System);
    });
    test::ShellFixture f;
    f.make(server.apiBaseURL(), false);
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    QVERIFY(window && activate(window));
    f.shell->openSettings();
    QQuickWindow* settings = nullptr;
    QVERIFY(test::spinUntil([&] {
      settings = qobject_cast<QQuickWindow*>(findObject(window, QStringLiteral("settingsWindow")));
      return settings && settings->isVisible();
    }));
    QQmlComponent component(&engine);
    component.setData(R"qml(import QtQuick
import QtQuick.Controls.Basic
Item {
    readonly property Menu menu: menu
    readonly property MenuItem enabledEntry: enabledEntry
    readonly property MenuItem disabledEntry: disabledEntry
    readonly property ToolTip tip: tip
    Menu {
        id: menu
        MenuItem { id: enabledEntry; text: "Копировать" }
        MenuItem { id: disabledEntry; text: "Изменить"; enabled: false }
    }
    ToolTip { id: tip; text: "Обновить" }
})qml",
                      QUrl(QStringLiteral("qrc:/test/StockControls.qml")));
    for (QQuickWindow* shown : {window, settings}) {
      const QString where = shown == window ? QStringLiteral("main window") : QStringLiteral("settings window");
      std::unique_ptr<QObject> controls(component.create());
      QVERIFY2(controls, qPrintable(component.errorString()));
      qobject_cast<QQuickItem*>(controls.get())->setParentItem(shown->contentItem());
      auto object = [&](const char* name) { return controls->property(name).value<QObject*>(); };
      auto colour = [](QObject* control, const char* part) {
        auto* item = control->property(part).value<QQuickItem*>();
        return item ? item->property("color").value<QColor>() : QColor();
      };
      QMetaObject::invokeMethod(object("menu"), "open");
      QMetaObject::invokeMethod(object("tip"), "open");
      QVERIFY(test::spinUntil([&] { return object("menu")->property("opened").toBool(); }));

      const QColor fill = colour(object("menu"), "background");
      const QColor enabled = colour(object("enabledEntry"), "contentItem");
      const QColor disabled = colour(object("disabledEntry"), "contentItem");
      QVERIFY2(contrast(enabled, fill) >= 4.5, qPrintable(where));
      QVERIFY2(contrast(disabled, fill) < contrast(enabled, fill),
               qPrintable(where + u' ' + disabled.name() + QStringLiteral(" on ") + fill.name()));
      const QColor tipFill = colour(object("tip"), "background");
      QVERIFY2(tipFill.lightness() < 128, qPrintable(where + u' ' + tipFill.name()));
      QVERIFY2(contrast(colour(object("tip"), "contentItem"), tipFill) >= 4.5, qPrintable(where));
    }
    settings->close();
  }

  // The window's sheets and its viewer, as the app opens them, take the
  // pointer over their whole area (a modal sheet's being the whole window):
  // with one up, nothing of a click, a wheel turn or a hover at its corners
  // and beside it reaches the window, which the same events reach once it
  // has gone.
  void windowOverlaysTakeThePointer_data() {
    QTest::addColumn<QString>("overlay");
    // A click beside the sheet closes it: the rest of the window is left for that.
    QTest::addColumn<bool>("besideCloses");
    QTest::newRow("consent") << "consent" << false;
    QTest::newRow("app tour") << "tour" << false;
    QTest::newRow("model selector") << "models" << true;
    QTest::newRow("settings sheet") << "settings" << false;
    QTest::newRow("image viewer") << "viewer" << false;
  }
  void windowOverlaysTakeThePointer() {
    QFETCH(QString, overlay);
    QFETCH(bool, besideCloses);
    if (overlay == QLatin1String("consent")) UserDefaults::standard().remove(ConsentGate::storageKey);
    else UserDefaults::standard().set(ConsentGate::storageKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, overlay != QLatin1String("tour"));
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
    const auto forget = qScopeGuard([] {
      UserDefaults::standard().remove(WindowSheets::hasSeenAppOnboardingKey);
      UserDefaults::standard().remove(WindowSheets::hasSeenAgentOnboardingKey);
      ImageViewerState::shared().dismiss();
    });
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    MainWindowController* controller = nullptr;
    if (overlay == QLatin1String("consent")) {
      loadMainWindow(engine, *f.shell);
      window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      QVERIFY(activate(window));
    } else {
      const SignedIn signedIn = signedInWindow(engine, f);
      window = signedIn.window;
      controller = signedIn.controller;
      QVERIFY(window && controller);
    }
    // The sheet (a popup of the window's overlay), or the viewer (an item of the window).
    QObject* popup = nullptr;
    QQuickItem* area = nullptr;
    const auto popupOfType = [&](const char* type) -> QObject* {
      QObject* found = nullptr;
      QSet<QObject*> seen;
      QList<QObject*> pending{window};
      while (!pending.isEmpty() && !found) {
        QObject* o = pending.takeLast();
        if (seen.contains(o)) continue;
        seen.insert(o);
        if (o->inherits("QQuickPopup") && QString::fromLatin1(o->metaObject()->className()).startsWith(QLatin1String(type)) &&
            o->property("opened").toBool())
          found = o;
        if (auto* item = qobject_cast<QQuickItem*>(o))
          for (QQuickItem* child : item->childItems()) pending << child;
        for (QObject* child : o->children()) pending << child;
      }
      return found;
    };
    if (overlay == QLatin1String("viewer")) {
      QImage picture(64, 48, QImage::Format_RGB32);
      picture.fill(Qt::darkCyan);
      ImageViewerState::shared().show(QUrl(QStringLiteral("https://cdn.test/a.png")), picture, nullptr);
      QVERIFY(test::spinUntil([&] { return (area = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("imageViewerOverlay")))); }));
    } else {
      const char* type = overlay == QLatin1String("consent") ? "AIDataConsentView"
                         : overlay == QLatin1String("tour")   ? "OnboardingTourSheet"
                         : overlay == QLatin1String("models") ? "ZorvaSheet"
                                                              : "SettingsSheet";
      if (overlay == QLatin1String("models")) controller->chat()->setShowingModelSelector(true);
      if (overlay == QLatin1String("settings")) controller->sheets()->setShowingSettings(true);
      QVERIFY2(test::spinUntil([&] { return (popup = popupOfType(type)); }, 10000), type);
      area = popup->property("contentItem").value<QQuickItem*>()->parentItem();
    }
    test::polishWindow(window);
    const bool modal = popup && popup->property("modal").toBool() && !besideCloses;
    auto probe = !popup ? test::PointerProbe::beneath(area)
                 : test::PointerProbe::underPopup(area, modal ? window->contentItem() : nullptr);
    QVERIFY(probe);
    // Its corners, where no control of its own acts, and for a modal sheet
    // the window's; the model selector's lower corners are on its rows,
    // where a click chooses: the pointer only moves and turns the wheel there.
    QList<QPointF> points = test::pointsOf(area).mid(1);
    QList<QPointF> rows;
    if (overlay == QLatin1String("models")) rows = points.mid(2), points = points.mid(0, 2);
    if (modal) points << test::pointsOf(window->contentItem(), 3).mid(1);
    test::pointAt(window, points);
    test::pointAt(window, rows, false);
    QVERIFY2(probe->counts().none(), qPrintable(probe->counts().text()));
    QVERIFY(popup ? popup->property("opened").toBool() : ImageViewerState::shared().isPresented());

    // Gone as the app lets it go (a sheet's loader may delete it as it closes).
    const QByteArray type = popup ? QByteArray(popup->metaObject()->className()) : QByteArray();
    if (overlay == QLatin1String("consent")) f.shell->consent()->accept();
    else if (popup) QMetaObject::invokeMethod(popup, "close");
    else ImageViewerState::shared().dismiss();
    const QPointer<QQuickItem> viewer = popup ? nullptr : area;
    QVERIFY(test::spinUntil([&] { return !type.isEmpty() ? !popupOfType(type.constData()) : !viewer || !viewer->isVisible(); }));
    probe->reset();
    test::pointAt(window, points);
    test::pointAt(window, rows, false);
    QVERIFY2(probe->counts().everyKind(), qPrintable(probe->counts().text()));
    if (controller) f.shell->auth()->logout();
  }

  // An answer's artifact opens as the window's sheet: over the whole window
  // with room to read, taking the pointer, and its whole path works from
  // there: the menu's PDF export, the finished export's «Сохранить как…»
  // over it, Escape and a click beside it to close.
  void artifactSheetOverTheWindow() {
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    // No tour comes over it.
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
    const auto forgetTours = qScopeGuard([] {
      UserDefaults::standard().remove(WindowSheets::hasSeenAppOnboardingKey);
      UserDefaults::standard().remove(WindowSheets::hasSeenAgentOnboardingKey);
    });
    QTemporaryDir folder;
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(folder.path()), true);
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    // Named, not bound: clang lets no lambda capture a structured binding.
    const SignedIn signedIn = signedInWindow(engine, f);
    QQuickWindow* const window = signedIn.window;
    MainWindowController* const controller = signedIn.controller;
    QVERIFY(window && controller);
    const QVariantMap artifact{{QStringLiteral("id"), QStringLiteral("trip")},
                               {QStringLiteral("title"), QStringLiteral("План поездки")},
                               {QStringLiteral("kind"), QStringLiteral("markdown")},
                               {QStringLiteral("text"), QStringLiteral("# План поездки\n\nДень первый: музей.")},
                               {QStringLiteral("version"), 1}};
    const auto openSheet = [&]() -> QObject* {
      controller->openArtifact(QStringLiteral("trip"), artifact);
      QObject* sheet = nullptr;
      if (!test::spinUntil([&] { return (sheet = findObject(window, QStringLiteral("artifactSheetView"))) &&
                                        sheet->property("opened").toBool(); }))
        return nullptr;
      return sheet;
    };
    QObject* sheet = openSheet();
    QVERIFY(sheet);
    auto* detail = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("artifactDetail")));
    QVERIFY(detail && detail->isVisible());
    test::polishWindow(window);
    const QRectF shown = detail->mapRectToScene(QRectF(0, 0, detail->width(), detail->height()));
    QVERIFY2(QRectF(0, 0, window->width(), window->height()).contains(shown), qPrintable(QStringLiteral("%1,%2 %3×%4")
        .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    // Up to 900 wide and as tall as the window less its margins, inside the sheet's edge.
    QVERIFY2(shown.width() >= std::min(900.0, window->width() - 60.0) - 10, qPrintable(QString::number(shown.width())));
    QVERIFY(shown.height() >= window->height() - 70.0);
    QCOMPARE(detail->property("controller").value<QObject*>()->property("title").toString(), QStringLiteral("План поездки"));
    QVERIFY(detail->hasActiveFocus());

    // Nothing of the pointer over it reaches the window beneath.
    auto probe = test::PointerProbe::underPopup(detail->parentItem(), window->contentItem());
    QVERIFY(probe);
    test::pointAt(window, test::pointsOf(detail, 8));
    QVERIFY2(probe->counts().none(), qPrintable(probe->counts().text()));
    QVERIFY(sheet->property("opened").toBool());

    // The menu's export, then «Сохранить как…» of the finished export.
    test::click(qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("artifactMenuButton"))));
    QObject* menu = findObject(window, QStringLiteral("artifactMenu"));
    QVERIFY(menu && test::spinUntil([&] { return menu->property("opened").toBool(); }));
    QQuickItem* exportEntry = nullptr;
    for (QQuickItem* entry : menu->findChildren<QQuickItem*>())
      if (entry->property("text").toString() == QStringLiteral("Экспорт в PDF")) exportEntry = entry;
    QVERIFY(exportEntry);
    test::polishWindow(window);
    test::click(exportEntry);
    QObject* share = findObject(window, QStringLiteral("artifactShareSheet"));
    QVERIFY(share && test::spinUntil([&] { return share->property("opened").toBool(); }, 15000));
    test::click(qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("saveExportAsButton"))));
    QQuickItem* nameField = nullptr;
    QVERIFY(test::spinUntil([&] {
      nameField = test::findInWindow(window, QStringLiteral("fileNameTextField"));
      return nameField && window->activeFocusItem() == nameField;
    }));
    QCOMPARE(nameField->property("text").toString(), QStringLiteral("План поездки.pdf"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return QFileInfo(folder.filePath(QStringLiteral("План поездки.pdf"))).size() > 0; }));
    QQuickItem* status = nullptr;
    QVERIFY(test::spinUntil([&] {
      status = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("exportSaveStatus")));
      return status && status->isVisible() && status->property("text").toString() == QStringLiteral("Сохранено");
    }));
    // «Открыть» with nothing on the desktop to open a PDF: told over the sheet.
    LinkOpener::setDesktopHandler([](const QUrl&) { return false; });
    const auto restoreDesktop = qScopeGuard([] { LinkOpener::setDesktopHandler({}); });
    test::click(qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("openExportButton"))));
    QQuickItem* toast = nullptr;
    QVERIFY(test::spinUntil([&] {
      toast = qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("linkFailureToast")));
      return toast && toast->isVisible();
    }));
    QCOMPARE(qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("linkFailureText")))->property("text").toString(),
             openFailureText(QStringLiteral("План поездки.pdf")));
    QQuickItem* sheetItem = detail->parentItem();
    QCOMPARE(toast->parentItem(), sheetItem->parentItem());
    QVERIFY(toast->z() > sheetItem->z());
    LinkOpener::setDesktopHandler({});
    QVERIFY(share->property("opened").toBool() || test::spinUntil([&] { return !share->property("visible").toBool(); }));
    if (share->property("opened").toBool())
      test::click(qobject_cast<QQuickItem*>(findObject(window, QStringLiteral("closeShareSheetButton"))));
    QVERIFY(test::spinUntil([&] { return !share->property("visible").toBool(); }));

    // Escape closes the sheet; so does a click beside it.
    QVERIFY(sheet->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return controller->sheets()->selectedArtifactId().isEmpty(); }));
    QVERIFY(test::spinUntil([&] { return !findObject(window, QStringLiteral("artifactSheetView")); }));
    QVERIFY(openSheet());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(4, window->height() / 2));
    QVERIFY(test::spinUntil([&] { return controller->sheets()->selectedArtifactId().isEmpty(); }));
    f.shell->auth()->logout();
  }

  // The window's title names the open chat only while the chat is shown, and
  // never after signing out.
  void titleLeavesWithTheSession() {
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QQmlApplicationEngine engine;
    loadMainWindow(engine, *f.shell);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(test::spinUntil([&] { return !f.shell->router()->showSplash(); }));
    QCOMPARE(window->title(), QStringLiteral("Zorva"));
    signIn(*f.shell);
    QVERIFY(test::spinUntil([&] { return f.shell->router()->screen() == Screen::Main; }));
    QVERIFY(test::spinUntil([&] { return window->title() == QStringLiteral("Zorva AI"); }));

    auto* home = findObject(window, QStringLiteral("homeView"));
    QVERIFY(home);
    auto* controller = home->property("controller").value<MainWindowController*>();
    QVERIFY(controller);
    // The window's objects are made together, and its finished answers count
    // towards the review prompt.
    auto* parts = home->property("parts").value<WindowComposition*>();
    QVERIFY(parts && parts->sidebar() && parts->projects());
    QCOMPARE(parts->window(), controller);
    const qint64 answers = UserDefaults::standard().integer(ReviewManager::messageCountKey).value_or(0);
    Q_EMIT controller->chat()->answerFinished();
    QCOMPARE(UserDefaults::standard().integer(ReviewManager::messageCountKey).value_or(0), answers + 1);
    Chat chat;
    chat.id = 9;
    chat.name = QStringLiteral("Отчёт за квартал");
    controller->chat()->setActiveChat(chat);
    QCOMPARE(window->title(), QStringLiteral("Отчёт за квартал"));
    controller->navigation()->setSelectedSection(SidebarSection::Projects);
    QCOMPARE(window->title(), QStringLiteral("Zorva AI"));
    controller->navigation()->setSelectedSection(SidebarSection::Chats);
    QCOMPARE(window->title(), QStringLiteral("Отчёт за квартал"));

    f.shell->auth()->logout();
    QVERIFY(test::spinUntil([&] { return f.shell->router()->screen() == Screen::SignIn; }));
    QCOMPARE(window->title(), QStringLiteral("Zorva"));
  }

  // ---- activations -------------------------------------------------------------------

  void activationCountsAndRefreshesLast() {
    test::ShellFixture f;
    f.make(server.apiBaseURL());
    QVERIFY(test::spinUntil([&] { return f.shell->auth()->isInitialCheckComplete(); }));
    signIn(*f.shell);
    server.clearRequests();
    AppShell& shell = *f.shell;
    auto sessions = [] { return UserDefaults::standard().integer(ReviewManager::sessionCountKey).value_or(0); };

    // Window mapping at launch: inactive, then active. Neither counts.
    shell.applicationStateChanged(Qt::ApplicationInactive);
    shell.applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(shell.activations(), 0);
    // A flicker between own windows.
    shell.applicationStateChanged(Qt::ApplicationInactive);
    f.clock.advance(0.05);
    shell.applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(shell.activations(), 0);
    QCOMPARE(sessions(), 0);

    // A real return from another program.
    int refreshesWhenCounted = -1;
    connect(&shell, &AppShell::activated, this, [&] {
      refreshesWhenCounted = int(server.requestsTo(QStringLiteral("/user")).size());
      QCOMPARE(sessions(), 1);  // the counter is already stored
    });
    shell.applicationStateChanged(Qt::ApplicationInactive);
    f.clock.advance(2);
    shell.applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(shell.activations(), 1);
    QCOMPARE(sessions(), 1);
    QCOMPARE(refreshesWhenCounted, 0);
    QCOMPARE(server.requestsTo(QStringLiteral("/user")).size(), 0);  // not yet: after the other two steps
    QVERIFY(test::spinUntil([&] { return server.requestsTo(QStringLiteral("/user")).size() == 1; }));

    // Going to the background changes nothing by itself.
    shell.applicationStateChanged(Qt::ApplicationHidden);
    f.clock.advance(5);
    QCOMPARE(sessions(), 1);
  }

  // ---- one running copy ------------------------------------------------------------------

  void secondStartForwardsItsArguments() {
    const QString name = QStringLiteral("zorva-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(!first.forwardToRunningInstance({}, 200));  // nobody runs yet
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);

    // The second start is another process, waiting on the socket while the first's event loop runs.
    std::atomic<bool> forwarded = false;
    std::unique_ptr<QThread> second(QThread::create([&] {
      SingleInstance copy(name);
      forwarded = copy.forwardToRunningInstance({QStringLiteral("zorvaapp://chat/5"), QStringLiteral("--x")}, 3000);
    }));
    second->start();
    QVERIFY(test::spinUntil([&] { return second->isFinished(); }));
    QVERIFY(forwarded);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toStringList(),
             (QStringList{QStringLiteral("zorvaapp://chat/5"), QStringLiteral("--x")}));

    // A forwarded link only brings the window forward.
    test::ShellFixture f;
    f.make(server.apiBaseURL(), false);
    QSignalSpy raised(f.shell.get(), &AppShell::raiseRequested);
    test::LogCapture log;
    f.shell->handleForwardedArguments(received.first().first().toStringList());
    QCOMPARE(raised.count(), 1);
    QVERIFY(!log.contains(QStringLiteral("chat/5")));
  }

  // A start that finds a copy which does not take its arguments: the copy
  // is quitting (its event loop has ended: it holds the socket unread until
  // it exits), stuck, or of an earlier version that hangs up without
  // answering. Only the last took them; for the others this start waits for
  // the copy to go, or gives up on it, and starts itself in its place.
  void startBesideACopyThatDoesNotAnswer_data() {
    QTest::addColumn<Peer>("peer");
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("quitting: gone once the start has waited") << Peer::quitsUnread << false;
    QTest::newRow("stuck: given up on") << Peer::stuck << false;
    QTest::newRow("earlier version: read, hung up, still running") << Peer::hangsUpAfterReading << true;
  }
  void startBesideACopyThatDoesNotAnswer() {
    QFETCH(Peer, peer);
    QFETCH(bool, forwarded);
    const QString name = QStringLiteral("zorva-test-quit-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    std::atomic<bool> listening = false, peerGone = false;
    QSemaphore decided;
    // The running copy, on a thread of its own with no event loop.
    std::unique_ptr<QThread> running(QThread::create([&] {
      QLocalServer copy;
      copy.setSocketOptions(QLocalServer::UserAccessOption);
      if (!copy.listen(name)) return;
      listening = true;
      if (!copy.waitForNewConnection(15000)) return;
      QLocalSocket* start = copy.nextPendingConnection();
      while (start->bytesAvailable() < 4 && start->waitForReadyRead(15000)) {
      }
      if (peer == Peer::quitsUnread) {
        // Exits: the socket goes, and the connection with it.
        peerGone = true;
        copy.close();
        delete start;
        return;
      }
      if (peer == Peer::hangsUpAfterReading) {
        start->readAll();
        start->disconnectFromServer();
      }
      // Still there (stuck, or listening on) until the start has decided.
      decided.acquire();
      delete start;
    }));
    running->start();
    QVERIFY(test::spinUntil([&] { return listening.load() || running->isFinished(); }));
    QVERIFY(listening);
    SingleInstance next(name);
    const bool result = next.forwardToRunningInstance({QStringLiteral("--x")}, 100, peer == Peer::stuck ? 300 : 15000);
    const bool goneWhenDecided = peerGone;
    // Where it starts itself, it becomes the running copy.
    const bool listens = !result && next.listen();
    decided.release();
    QVERIFY(test::spinUntil([&] { return running->isFinished(); }));
    QCOMPARE(result, forwarded);
    if (peer == Peer::quitsUnread) QVERIFY(goneWhenDecided);
    if (!forwarded) QVERIFY(listens);
  }

  void oversizeMessageIsDropped() {
    const QString name = QStringLiteral("zorva-test-big-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy received(&first, &SingleInstance::argumentsReceived);
    QLocalSocket socket;
    socket.connectToServer(name);
    QVERIFY(socket.waitForConnected(1000));
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(quint32(SingleInstance::maxMessageBytes + 1), header.data());
    socket.write(header);
    socket.flush();
    QVERIFY(test::spinUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    QCOMPARE(received.count(), 0);
  }

  void staleSocketIsTakenOver() {
    const QString name = QStringLiteral("zorva-test-stale-%1").arg(QCoreApplication::applicationPid());
    {
      // A copy that went away without removing its socket file.
      QLocalServer crashed;
      crashed.setSocketOptions(QLocalServer::UserAccessOption);
      QVERIFY(crashed.listen(name));
      crashed.close();
    }
    SingleInstance next(name);
    QVERIFY(!next.forwardToRunningInstance({}, 200));
    QVERIFY(next.listen());
  }

  // ---- notification clicks ----------------------------------------------------------------

  void notificationClickLeavesTheChatForTheMainWindow() {
    // The desktop's notification service on a connection of its own.
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifyd"));
    QVERIFY(service.isConnected());
    FakeNotificationService fake;
    QVERIFY(service.registerObject(DesktopNotifications::objectPath, &fake, QDBusConnection::ExportAllSlots));
    QVERIFY(service.registerService(DesktopNotifications::serviceName));

    DeepLinkHandler links;
    DesktopNotifications notifications(QDBusConnection::sessionBus());
    NotificationTaps taps(notifications, links);
    QSignalSpy shown(&notifications, &DesktopNotifications::shown);
    QSignalSpy tapped(&taps, &NotificationTaps::tapped);
    notifications.show(QStringLiteral("Ответ готов"), QStringLiteral("Беседа"), {{QStringLiteral("chatId"), qint64(77)}});
    QVERIFY(shown.wait(3000));
    const uint id = shown.first().first().toUInt();
    QCOMPARE(fake.summaries, QStringList{QStringLiteral("Ответ готов")});

    auto emitFrom = [&](QDBusConnection& bus, uint which, const QString& action) {
      QDBusMessage signal = QDBusMessage::createSignal(DesktopNotifications::objectPath, DesktopNotifications::interfaceName,
                                                       QStringLiteral("ActionInvoked"));
      signal << which << action;
      QVERIFY(bus.send(signal));
    };

    // Another program on the bus pretends to be the service: ignored.
    QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("spoofer"));
    emitFrom(spoofer, id, QStringLiteral("default"));
    // A call on the same connection returns once the bus has passed the
    // signal on: it reaches this process before anything the service sends next.
    QVERIFY(spoofer.interface()->isServiceRegistered(DesktopNotifications::serviceName).isValid());

    // Someone else's notification id, and another action key: ignored.
    emitFrom(service, id + 100, QStringLiteral("default"));
    emitFrom(service, id, QStringLiteral("reply"));

    // The service reports the click on another of ours, sent after them: the
    // chat is left for the main window, and its tap is the only one.
    notifications.show(QStringLiteral("Ещё ответ"), QStringLiteral("Другая"), {{QStringLiteral("chatId"), qint64(78)}});
    QVERIFY(shown.size() == 2 || shown.wait(3000));
    const uint second = shown.at(1).first().toUInt();
    emitFrom(service, second, QStringLiteral("default"));
    QVERIFY(tapped.wait(3000));
    QCOMPARE(tapped.count(), 1);
    QCOMPARE(tapped.first().first().toMap().value(QStringLiteral("chatId")).toLongLong(), 78);
    QCOMPARE(links.pendingChatId(), std::optional<qint64>(78));

    QDBusConnection::disconnectFromBus(QStringLiteral("spoofer"));
    service.unregisterService(DesktopNotifications::serviceName);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifyd"));
  }
};

ZORVA_WEBENGINE_TEST_MAIN(AppRootTest)
#include "tst_app_root.moc"
