// The whole application under a real X server (Xvfb): the application object,
// what main() connects to it (AppWiring) and the main window as the app builds
// them, against the loopback stand-in with a fresh profile. A new user accepts
// the consent, signs in with the e-mail code the demo prints and reaches the
// main window. Screenshots of the splash, offline, sign-in and consent
// screens, light and dark, go to build/screenshots.
#include "support/WebEngineTestSupport.h"
#include "AppTestSupport.h"
#include "AppWiring.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "ChatViewModelService.h"
#include "StandInServer.h"
#include "app/AppShell.h"
#include "app/ConsentGate.h"
#include "app/DeepLinkHandler.h"
#include "app/NotificationTaps.h"
#include "chat/ChatService.h"
#include "composer/ComposerController.h"
#include "dictation/DictationService.h"
#include "dictation/DictationTestSupport.h"
#include "dictation/TextInjector.h"
#include "dictation/TranscriptionRequest.h"
#include "chatviewmodel/ChatViewModel.h"
#include "mainwindow/MainWindowController.h"
#include "onboarding/OnboardingGuide.h"
#include "platform/DesktopNotifications.h"
#include "platform/NotificationCenter.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>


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
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)

using namespace zorva;
using standin::Reply;
using standin::StandInServer;

namespace {

QQuickItem* findItem(QQuickItem* from, const QString& name) {
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (auto* found = findItem(child, name)) return found;
  return nullptr;
}

// The stand-in's port, held from before the application object until the
// stand-in listens on it (see main).
test::RefusingPort* servicePort = nullptr;

// The item only counts when it and every parent are shown.
bool shown(QQuickItem* item) { return item && item->isVisible(); }

// Plays the desktop's notification service on a bus connection of its own.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList shown;  // "title|body"
 public Q_SLOTS:
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
              const QVariantMap&, int) {
    shown << summary + QLatin1Char('|') + body;
    return uint(shown.size());
  }
};

// The dictation service over parts the test plays: a recognition that fails
// with 500 or answers the next text, a paste that only keeps the text.
struct Dictation : test::DictationRig {
  struct Injector : TextInjector {
    QStringList texts;
    QCoro::Task<bool> inject(QString text) override {
      texts << text;
      co_return true;
    }
  } injector;
  QList<std::optional<QString>> replies;  // none: the service fails
  DictationService service{[this] {
    DictationService::Dependencies deps = serviceParts();
    deps.injector = &injector;
    deps.transcribe = [this](QString) -> QCoro::Task<QString> {
      const std::optional<QString> reply = replies.takeFirst();
      if (!reply) throw TranscriptionError(500, QStringLiteral("сбой"));
      co_return *reply;
    };
    return deps;
  }()};
};

}  // namespace

// One main window as the app opens it.
struct MainWindow {
  QQmlApplicationEngine engine;
  QQuickWindow* window = nullptr;

  explicit MainWindow(AppShell& shell) {
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(&shell)}});
    engine.load(QUrl(QStringLiteral("qrc:/Zorva/App/Main.qml")));
    if (!engine.rootObjects().isEmpty()) window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  }
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = findItem(window->contentItem(), name);
    // Popups live in the window's overlay, a sibling of the content item.
    if (!found && window->contentItem()->parentItem()) found = findItem(window->contentItem()->parentItem(), name);
    return found;
  }
};

class AppEndToEndTest : public QObject {
  Q_OBJECT

  StandInServer server;
  standin::ChatServiceStandIn* chatService = nullptr;
  standin::ChatViewModelService* storage = nullptr;
  QString shots;

  // The composer as a user meets it: a question with a PDF goes out, the
  // answer streams in; a second question's answer is stopped halfway.
  void askWithAPdfAndStopASecond(MainWindow& w, AppShell& shell) {
    auto* home = w.item(QStringLiteral("homeView"));
    QVERIFY(home);
    auto* controller = qvariant_cast<MainWindowController*>(home->property("controller"));
    QVERIFY(controller);
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("composerTextArea"))); }));
    click(w, QStringLiteral("composerTextArea"));
    type(w, QStringLiteral("Что в этом файле?"));

    // The file dialog hands its choice to the composer.
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("счёт.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
    pdf.close();
    controller->composer()->importFiles({QUrl::fromLocalFile(pdf.fileName())});
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("fileAttachmentChip"))); }));
    shell.theme()->setTheme(AppTheme::light);
    screenshot(w, QStringLiteral("composer-question-light"));

    QTest::keyClick(w.window, Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return storage->uploads().size() == 1; }));
    QCOMPARE(storage->uploads().first().filename, QStringLiteral("счёт.pdf"));
    auto lastText = [&] {
      const auto& messages = controller->chat()->messages();
      if (messages.isEmpty() || !messages.last().content) return QString();
      QString text;
      for (const auto& part : *messages.last().content)
        if (part.kind == MessageContent::Kind::text) text += part.value;
      return text;
    };
    QVERIFY(test::spinUntil([&] { return lastText() == QStringLiteral("Здравствуйте, чем помочь?"); }));
    QVERIFY(test::spinUntil([&] { return !controller->chat()->isGenerating(); }));
    QVERIFY(!shown(w.item(QStringLiteral("fileAttachmentChip"))));
    screenshot(w, QStringLiteral("composer-answered-light"));

    // The second answer starts and never ends by itself.
    chatService->setAnswerScript([this](qint64) {
      chatService->sendFrame(QJsonObject{{QStringLiteral("event"), QStringLiteral("chunk")},
                                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("content"), QStringLiteral("Сначала ")}}}});
    });
    type(w, QStringLiteral("А подробнее?"));
    QTest::keyClick(w.window, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(test::spinUntil([&] { return lastText() == QStringLiteral("Сначала "); }));
    QVERIFY(shown(w.item(QStringLiteral("stopButton"))));
    shell.theme()->setTheme(AppTheme::dark);
    screenshot(w, QStringLiteral("composer-streaming-dark"));
    // Return while it streams sends nothing more.
    type(w, QStringLiteral("Ещё"));
    QTest::keyClick(w.window, Qt::Key_Return);
    QCOMPARE(controller->chat()->messages().size(), 4);
    click(w, QStringLiteral("stopButton"));
    QVERIFY(test::spinUntil([&] {
      for (const QJsonObject& frame : chatService->receivedFrames())
        if (frame.value(QStringLiteral("event")).toString() == QLatin1String("abort")) return true;
      return false;
    }));
    QVERIFY(!controller->chat()->isGenerating());
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("sendButton"))); }));
    QCOMPARE(controller->chat()->currentInput(), QStringLiteral("Ещё"));
    screenshot(w, QStringLiteral("composer-stopped-dark"));
    chatService->setAnswerScript({});
  }

  void screenshot(MainWindow& w, const QString& name) {
    QVERIFY(test::saveSettledScreenshot(w.window, shots, name));
  }

  // Clicks the item once it shows: a screen may still be coming in.
  void click(MainWindow& w, const QString& name) {
    QQuickItem* item = nullptr;
    QVERIFY2(test::spinUntil(
                 [&] {
                   item = w.item(name);
                   return shown(item) && item->isEnabled() && item->width() > 0 && item->height() > 0;
                 },
                 20000),
             qPrintable(name));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(w.window, Qt::LeftButton, {}, centre.toPoint());
  }

  void type(MainWindow& w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w.window, Qt::Key(c.toUpper().unicode()), QString(c), {});
  }

  void show(MainWindow& w) {
    QVERIFY(w.window);
    QVERIFY(QTest::qWaitForWindowExposed(w.window));
    w.window->requestActivate();
    QVERIFY(test::spinUntil([&] { return w.window->isActive(); }));
  }

 private Q_SLOTS:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    servicePort->release();
    QVERIFY(server.listen(servicePort->port()));
    standin::installAuthService(server);
    chatService = standin::installChatService(server);
    storage = standin::installStorageService(server);
    qputenv(ChatService::socketURLEnvironment, server.webSocketURL(QString()).toString().toUtf8());
    shots = test::screenshotDir();
    QDir().mkpath(shots);
  }

  void splashSignInAndOfflineScreens_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("light") << QStringLiteral("Светлая") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("Темная") << QStringLiteral("dark");
  }
  void splashSignInAndOfflineScreens() {
    QFETCH(QString, theme);
    QFETCH(QString, suffix);
    UserDefaults::standard().set(ConsentGate::storageKey, true);
    UserDefaults::standard().set(ThemeManager::storageKey, theme);
    {
      // A slow first session check keeps the splash up.
      test::ShellFixture f;
      server.setReply("GET", QStringLiteral("/user"), [] {
        Reply r = Reply::json(R"({"message":"Unauthorized"})", 401);
        r.delayMs = 2500;
        return r;
      }());
      f.make(server.apiBaseURL(), true, server.origin().toString());
      QCOMPARE(f.shell->theme()->currentThemeRaw(), theme);
      MainWindow w(*f.shell);
      show(w);
      QVERIFY(f.shell->router()->showSplash());
      QVERIFY(shown(w.item(QStringLiteral("splash"))));
      screenshot(w, QStringLiteral("splash-") + suffix);
      QVERIFY(test::spinUntil([&] { return !f.shell->router()->showSplash(); }));
      // It fades out over 0.3 s rather than vanishing.
      QVERIFY(w.item(QStringLiteral("splash"))->isVisible());
      QVERIFY(test::spinUntil([&] { return !w.item(QStringLiteral("splash"))->isVisible(); }));
      QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("continueButton"))); }));
      screenshot(w, QStringLiteral("signin-") + suffix);
      standin::installAuthService(server);
    }
    {
      // No service at all: the offline screen.
      const test::RefusingPort down;
      test::ShellFixture f;
      f.make(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(down.port()), true, server.origin().toString());
      MainWindow w(*f.shell);
      show(w);
      QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("retryButton"))); }, 15000));
      screenshot(w, QStringLiteral("offline-") + suffix);
    }
    UserDefaults::standard().remove(ThemeManager::storageKey);
  }

  // Each button of the dictation overlay reaches the service through the
  // app's wiring, and the overlay's window is made when it first shows.
  void dictationOverlayButtonsDriveTheService_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fromAnError");  // else from a recording
    QTest::addColumn<bool>("audioKept");  // for another retry
    QTest::newRow("stop") << "stop" << false << false;
    QTest::newRow("cancel") << "cancel" << false << false;
    QTest::newRow("retry") << "retry" << true << false;
    QTest::newRow("dismiss") << "dismiss" << true << true;
  }
  void dictationOverlayButtonsDriveTheService() {
    QFETCH(QString, button);
    QFETCH(bool, fromAnError);
    QFETCH(bool, audioKept);
    using Kind = DictationService::StateKind;
    test::ShellFixture f;
    f.make(server.apiBaseURL(), false);
    Dictation d;
    QQmlApplicationEngine engine;
    AppWiring wiring(*f.shell, engine, {.dictation = &d.service, .recorder = &d.recorder, .defaults = d.defaults.get()});
    DictationOverlayViewModel& overlay = wiring.dictationOverlay();

    test::wait(d.service.startDictation());
    QCOMPARE(d.service.stateKind(), Kind::recording);
    d.input->say(QByteArray(320, '\0'));  // the pill shows once sound comes
    QVERIFY(overlay.isVisible());
    QVERIFY2(wiring.dictationOverlayWindow(), "the overlay's window was not made");
    if (fromAnError) {
      d.replies << std::nullopt;
      test::wait(d.service.stopDictation());
      QCOMPARE(d.service.stateKind(), Kind::error);
      QVERIFY(d.service.lastAudioPath());
    }

    d.replies << QStringLiteral("продиктованный текст");
    QMetaObject::invokeMethod(&overlay, button.toLatin1().constData());
    // Stop and retry paste once the recording is on disk and recognised;
    // cancel and dismiss act at once.
    if (button == QLatin1String("stop") || button == QLatin1String("retry"))
      QTRY_COMPARE(d.injector.texts, QStringList{QStringLiteral("продиктованный текст")});
    QCOMPARE(d.service.stateKind(), Kind::idle);
    QVERIFY(!d.recorder.isRecording());
    QVERIFY(!overlay.isVisible());
    QCOMPARE(bool(d.service.lastAudioPath()), audioKept);
  }

  // A service's request for a desktop notification reaches the desktop's
  // notification service, and a click on one brings the window forward.
  void notificationRequestsReachTheDesktop() {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifyd"));
    QVERIFY(bus.isConnected());
    FakeNotificationService fake;
    QVERIFY(bus.registerObject(DesktopNotifications::objectPath, &fake, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(DesktopNotifications::serviceName));
    {
      test::ShellFixture f;
      f.make(server.apiBaseURL(), false);
      DesktopNotifications notifications(QDBusConnection::sessionBus());
      DeepLinkHandler links;
      NotificationTaps taps(notifications, links);
      Dictation d;
      QQmlApplicationEngine engine;
      AppWiring wiring(*f.shell, engine,
                       {.taps = &taps, .notifications = &notifications, .dictation = &d.service, .recorder = &d.recorder,
                        .defaults = d.defaults.get()});
      QSignalSpy shown(&notifications, &DesktopNotifications::shown);
      NotificationCenter::defaultCenter().post(
          notifications::showUserNotification, {},
          {{QStringLiteral("title"), QStringLiteral("Навык установлен")}, {QStringLiteral("body"), QStringLiteral("pdf")}});
      QVERIFY(shown.wait(5000));
      QCOMPARE(fake.shown, QStringList{QStringLiteral("Навык установлен|pdf")});

      QSignalSpy raised(f.shell.get(), &AppShell::raiseRequested);
      Q_EMIT taps.tapped({});
      QCOMPARE(raised.count(), 1);
    }
    bus.unregisterService(DesktopNotifications::serviceName);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifyd"));
  }

  void newUserSignsInByEmail() {
    // A fresh profile: no consent, no token, the system theme.
    UserDefaults::standard().remove(ConsentGate::storageKey);
    UserDefaults::standard().remove(QStringLiteral("hasSeenAppOnboarding"));
    standin::installAuthService(server);  // the demo's own routes, whatever an earlier case left
    server.clearRequests();
    AppShell shell;  // as the app makes it: shared client, updater, review counters
    MainWindow w(shell);
    show(w);
    QQuickItem* sheet = w.item(QStringLiteral("consentSheet"));
    QObject* sheetObject = sheet ? static_cast<QObject*>(sheet) : nullptr;
    if (!sheetObject) {
      for (QObject* o : w.window->findChildren<QObject*>())
        if (o->objectName() == QLatin1String("consentSheet")) sheetObject = o;
    }
    QVERIFY(sheetObject);
    QVERIFY(test::spinUntil([&] { return sheetObject->property("opened").toBool(); }));
    QVERIFY(test::spinUntil([&] { return !shell.router()->showSplash(); }));

    shell.theme()->setTheme(AppTheme::light);
    screenshot(w, QStringLiteral("consent-light"));
    shell.theme()->setTheme(AppTheme::dark);
    screenshot(w, QStringLiteral("consent-dark"));
    // At the window's minimum size the sheet's text scrolls; its buttons stay in view.
    const QSize full = w.window->size();
    w.window->resize(w.window->minimumSize());
    screenshot(w, QStringLiteral("consent-minimum-dark"));
    shell.theme()->setTheme(AppTheme::light);
    screenshot(w, QStringLiteral("consent-minimum-light"));
    shell.theme()->setTheme(AppTheme::dark);
    w.window->resize(full);

    // Declining keeps the sheet; the alert goes with its button.
    click(w, QStringLiteral("declineButton"));
    QVERIFY(test::spinUntil([&] { return shell.consent()->showDeclineAlert(); }));
    screenshot(w, QStringLiteral("consent-declined-dark"));
    click(w, QStringLiteral("alertOkButton"));
    QVERIFY(test::spinUntil([&] { return !shell.consent()->showDeclineAlert(); }));
    QVERIFY(!UserDefaults::standard().contains(ConsentGate::storageKey));

    click(w, QStringLiteral("acceptButton"));
    QVERIFY(test::spinUntil([&] { return !sheetObject->property("visible").toBool(); }));
    QCOMPARE(UserDefaults::standard().boolean(ConsentGate::storageKey), std::optional<bool>(true));

    // The e-mail code.
    click(w, QStringLiteral("emailField"));
    QVERIFY(test::spinUntil([&] { return w.item(QStringLiteral("emailField"))->hasActiveFocus(); }));
    type(w, QStringLiteral("new.user@zorva.local"));
    click(w, QStringLiteral("continueButton"));
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("pinCode"))); }));
    QCOMPARE(server.requestsTo(QStringLiteral("/auth/email")).size(), 1);
    screenshot(w, QStringLiteral("signin-code-dark"));
    type(w, standin::AuthService::demoCode);

    // The main window.
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("homeView"))); }));
    QVERIFY(shell.auth()->isAuthenticated());
    QCOMPARE(shell.router()->screen(), RootRouter::Screen::Main);
    // The window's start-up loads the chat list and connects the chat socket.
    QVERIFY(test::spinUntil([&] { return !server.requestsTo(QStringLiteral("/chats")).isEmpty(); }));
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("mainToolbar"))); }));
    QCOMPARE(w.window->title(), QStringLiteral("Zorva AI"));
    // A new user meets the application tour first; Return walks it, and its
    // last step leads into a new chat.
    QVERIFY(test::spinUntil([&] { return shown(w.item(QStringLiteral("onboardingGuideView"))); }));
    screenshot(w, QStringLiteral("tour-app-first-dark"));
    // Each Return once the tour holds the keyboard (it takes it when its
    // sheet has come in), and the next once its step has moved on.
    QPointer<OnboardingGuide> guide =
        qobject_cast<OnboardingGuide*>(w.item(QStringLiteral("onboardingGuideView"))->property("guide").value<QObject*>());
    QVERIFY(guide);
    auto* window = qvariant_cast<MainWindowController*>(w.item(QStringLiteral("homeView"))->property("controller"));
    QVERIFY(window);
    // The tour's "new chat" comes after the tour has gone, and the composer
    // is handed the keyboard after that; an earlier focus request (the
    // start-up's own new chat) says nothing about it.
    bool tourFinished = false, newChatAfterTour = false, focusAfterNewChat = false;
    QObject order;
    connect(guide.data(), &OnboardingGuide::finished, &order, [&] { tourFinished = true; });
    // The controller takes the new chat's focus wish at once, so the change
    // itself is the sign.
    connect(window->chat(), &ChatViewModel::shouldFocusInputChanged, &order, [&] {
      if (tourFinished) newChatAfterTour = true;
    });
    connect(window, &MainWindowController::inputFocusRequested, &order, [&] {
      if (newChatAfterTour) focusAfterNewChat = true;
    });
    const auto tourHasKeys = [&] {
      QQuickItem* tour = w.item(QStringLiteral("onboardingGuideView"));
      QQuickItem* focused = w.window->activeFocusItem();
      return tour && focused && (focused == tour || focused->isAncestorOf(tour) || tour->isAncestorOf(focused));
    };
    for (int i = 0; i < 5 && w.item(QStringLiteral("onboardingGuideView")); ++i) {
      QVERIFY(test::spinUntil(tourHasKeys));
      const int step = guide->property("stepIndex").toInt();
      QTest::keyClick(w.window, Qt::Key_Return);
      QVERIFY(test::spinUntil([&] {
        return !w.item(QStringLiteral("onboardingGuideView")) || !guide || guide->property("stepIndex").toInt() != step;
      }));
    }
    QVERIFY(test::spinUntil([&] { return !w.item(QStringLiteral("onboardingGuideView")); }));
    // The tour's last step opens a new chat a moment later, then hands the
    // composer the keyboard: a question asked before would go with that chat.
    QVERIFY(test::spinUntil([&] { return focusAfterNewChat; }));
    QVERIFY(UserDefaults::standard().boolean(QStringLiteral("hasSeenAppOnboarding")).value_or(false));
    screenshot(w, QStringLiteral("main-dark"));
    askWithAPdfAndStopASecond(w, shell);
    if (QTest::currentTestFailed()) return;
    shell.theme()->setTheme(AppTheme::light);
    screenshot(w, QStringLiteral("main-light"));
    // The smallest window the main screen is laid out for.
    w.window->resize(w.window->minimumSize().expandedTo(QSize(640, 480)));
    screenshot(w, QStringLiteral("main-small-light"));
    w.window->resize(full);

    // The "Файл" menu, in the app's font and colours, with the shortcuts.
    auto* bar = qvariant_cast<QQuickItem*>(w.window->property("menuBar"));
    QVERIFY(bar);
    QQuickItem* fileMenu = nullptr;
    QMetaObject::invokeMethod(bar, "itemAt", Q_RETURN_ARG(QQuickItem*, fileMenu), Q_ARG(int, 0));
    QVERIFY(fileMenu);
    QTest::mouseClick(w.window, Qt::LeftButton, {}, fileMenu->mapToScene(QPointF(fileMenu->width() / 2, fileMenu->height() / 2)).toPoint());
    screenshot(w, QStringLiteral("menu-light"));
    QTest::keyClick(w.window, Qt::Key_Escape);
    shell.theme()->setTheme(AppTheme::dark);
    QTest::mouseClick(w.window, Qt::LeftButton, {}, fileMenu->mapToScene(QPointF(fileMenu->width() / 2, fileMenu->height() / 2)).toPoint());
    screenshot(w, QStringLiteral("menu-dark"));
    QTest::keyClick(w.window, Qt::Key_Escape);
    shell.theme()->setTheme(AppTheme::light);

    // Ctrl+N and the settings window.
    int newChats = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::newChat, &context, [&](const Notification&) { ++newChats; });
    QTest::keyClick(w.window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(newChats, 1);
    QTest::keyClick(w.window, Qt::Key_Comma, Qt::ControlModifier);
    auto* settings = qobject_cast<QQuickWindow*>(w.window->findChild<QObject*>(QStringLiteral("settingsWindow")));
    QVERIFY(settings);
    QVERIFY(test::saveSettledScreenshot(settings, shots, QStringLiteral("settings-light")));
    settings->close();
    shell.auth()->logout();
  }
};

// The service's address is read once, while the application object is made
// (the web engine's set-up registers the sign-in's callbacks from it): the
// stand-in's port is chosen, and the address set, before that.
ZORVA_WEBENGINE_SANITIZER_OPTIONS
int main(int argc, char** argv) {
  test::isolateUserFolders();
  test::prepareWebEngine();
  test::RefusingPort port;
  if (port.port() == 0) return 1;
  servicePort = &port;
  test::pointAppAtStandIn(port.port());
  QGuiApplication app(argc, argv);
  AppEndToEndTest tc;
  return zorva::test::runTests(tc, argc, argv);
}
#include "tst_app_e2e.moc"
