// The whole window as a user goes through it: the app's own root (Main.qml)
// with the wiring its main() makes, against the demo's stand-in of the
// service, on a real X server. A table of steps, each a user's action by the
// mouse or the keyboard at what the window shows, then a check of what shows
// after it, walked four times, from a fresh profile each: in the window's
// normal size and in its smallest, light and dark. A step that fails skips
// the rest of its walk. A QML warning of the app's own files fails the step
// that met it (support/QmlFaults.h); a crash ends the run. Screenshots of
// every step go to build/screenshots/walk.
#include "support/WebEngineTestSupport.h"
#include "AppTestSupport.h"
#include "AppWiring.h"
#include "AuthService.h"
#include "ChatServiceStandIn.h"
#include "ChatStreamScripts.h"
#include "DemoService.h"
#include "StandInPaths.h"
#include "StandInServer.h"
#include "WebSignInLoader.h"
#include "api/APIClient.h"
#include "agent/AgentProjectStore.h"
#include "app/AppShell.h"
#include "app/ThemeManager.h"
#include "chat/ChatService.h"
#include "chatviewmodel/ChatViewModel.h"
#include "composer/ComposerController.h"
#include "designsystem/LatinEditingKeys.h"
#include "mainwindow/MainWindowController.h"
#include "onboarding/OnboardingGuide.h"
#include "platform/FileDialogPlaces.h"
#include "platform/LinkOpener.h"
#include "platform/QtTranslations.h"
#include "platform/UserDefaults.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Zorva_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ArtifactsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_WebSearchPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_OnboardingPlugin)

using namespace zorva;
using standin::ChatStreamScripts;
using standin::StandInServer;
using Answer = ChatStreamScripts::Answer;

namespace {

// The stand-in's port, held from before the application object until the
// stand-in listens on it (see main).
test::RefusingPort* servicePort = nullptr;

// Shown as a user would see it: visible, not faded out, with a size.
bool shown(const QQuickItem* item) {
  if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
  for (const QQuickItem* at = item; at; at = at->parentItem())
    if (at->opacity() <= 0) return false;
  return true;
}

// Every item below `from` (itself included) named `name`, in tree order; a
// pop-up (a sheet, a menu) by its item in the window's overlay.
void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& out) {
  QObject* owner = from->parent();
  if (from->objectName() == name || (owner && owner->inherits("QQuickPopup") && owner->objectName() == name)) out << from;
  for (QQuickItem* child : from->childItems()) collect(child, name, out);
}


// Takes the links the app hands the desktop, so no browser or mail program
// starts under the test.
class LinkCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& link) { opened << link; }
};

}  // namespace

class WindowWalkTest : public QObject {
  Q_OBJECT

  // The demo's service, one for the whole walk: the port the app was given
  // is never let go, so no other program can take it between two passes.
  // Each pass signs in afresh to the same account, which keeps what earlier
  // passes made (chats, projects).
  StandInServer server;
  ChatStreamScripts* scripts = nullptr;
  LinkCatcher links;
  QString shots;

  // One start of the app, as its main() makes it.
  std::unique_ptr<AppShell> shell;
  std::unique_ptr<QQmlApplicationEngine> engine;
  std::unique_ptr<AppWiring> wiring;
  QPointer<QQuickWindow> window;

  // The pass being walked, and the first step of it that failed.
  QString pass;
  QString failedStep;
  QString stepShot;  // the running step's screenshot name

  struct Step {
    const char* name;
    void (WindowWalkTest::*act)();
  };
  static const QList<Step>& steps();

  // ---- finding and acting as a user ----

  // The root items of a window: its content and the overlay of its pop-ups.
  static QQuickItem* rootOf(QQuickWindow* w) {
    return w->contentItem()->parentItem() ? w->contentItem()->parentItem() : w->contentItem();
  }
  static QQuickItem* overlayOf(QQuickWindow* w) {
    for (QQuickItem* child : rootOf(w)->childItems())
      if (child->inherits("QQuickOverlay")) return child;
    return rootOf(w);
  }
  // The first shown item at `path` ("a/b": b inside a), in `in` (the main window by default).
  QQuickItem* find(const QString& path, QQuickWindow* in = nullptr) {
    QQuickWindow* w = in ? in : window.data();
    if (!w) return nullptr;
    QList<QQuickItem*> scopes{rootOf(w)};
    for (const QString& name : path.split(QLatin1Char('/'))) {
      QList<QQuickItem*> named;
      collect(rootOf(w), name, named);
      QList<QQuickItem*> next;
      for (QQuickItem* item : named) {
        if (!shown(item)) continue;
        for (QQuickItem* scope : scopes)
          if (scope == item || scope->isAncestorOf(item)) {
            next << item;
            break;
          }
      }
      if (next.isEmpty()) return nullptr;
      scopes = next;
    }
    return scopes.first();
  }
  // Waits until the item at `path` shows; null (and the step fails) when it never does.
  QQuickItem* await(const QString& path, QQuickWindow* in = nullptr) {
    QQuickItem* item = nullptr;
    test::spinUntil([&] { return (item = find(path, in)) != nullptr; });
    if (!item) QTest::qFail(qPrintable(QStringLiteral("never shown: ") + path), __FILE__, __LINE__);
    return item;
  }
  bool gone(const QString& path, QQuickWindow* in = nullptr) {
    return test::spinUntil([&] { return find(path, in) == nullptr; });
  }
  // A click at the middle of the item once it shows and can be pressed.
  bool click(const QString& path, Qt::MouseButton button = Qt::LeftButton, QQuickWindow* in = nullptr) {
    QQuickItem* item = await(path, in);
    if (!item) return false;
    if (!test::spinUntil([&] { return pressable(item); })) {
      QTest::qFail(qPrintable(QStringLiteral("never enabled: ") + path), __FILE__, __LINE__);
      return false;
    }
    clickAt(item, button);
    return true;
  }
  // A click at the item's middle, which must lie in the window: what lies
  // past its edge no user can reach.
  static void clickAt(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) {
    // Where the next frame lays it out (a row that just changed has not been yet).
    test::polishWindow(item->window());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QRect inside(QPoint(0, 0), item->window()->size());
    if (!inside.contains(centre.toPoint())) {
      QTest::qFail(qPrintable(QStringLiteral("%1 lies outside the window, at %2, %3")
                                  .arg(item->objectName(), QString::number(centre.x()), QString::number(centre.y()))),
                   __FILE__, __LINE__);
      return;
    }
    // The pointer goes there first, as a hand's does: what shows under it
    // (a row's buttons, a hover fill) comes and goes as it would.
    QTest::mouseMove(item->window(), centre.toPoint());
    QTest::mouseClick(item->window(), button, {}, centre.toPoint());
  }
  void type(const QString& text, QQuickWindow* in = nullptr) { test::typeText(in ? in : window.data(), text); }
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}, QQuickWindow* in = nullptr) {
    QTest::keyClick(in ? in : window.data(), k, modifiers);
  }
  // The text the item at `path` shows: its own, or that of the first text inside it.
  QString textOf(const QString& path, QQuickWindow* in = nullptr) {
    std::function<QString(QQuickItem*)> text = [&](QQuickItem* item) {
      const QString own = item->property("text").toString();
      if (!own.isEmpty()) return own;
      for (QQuickItem* child : item->childItems())
        if (shown(child))
          if (const QString inner = text(child); !inner.isEmpty()) return inner;
      return QString();
    };
    QQuickItem* item = find(path, in);
    return item ? text(item) : QString();
  }
  // What a control says: its text or title, else the name it gives
  // assistive technology (a button of a symbol alone).
  static bool says(QQuickItem* item, const QString& label) {
    if (item->property("text").toString() == label || item->property("title").toString() == label) return true;
    if (!item->inherits("QQuickAbstractButton")) return false;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    return accessible && accessible->text(QAccessible::Name) == label;
  }
  // The first shown item below `within` that says `label`: a menu's entry,
  // a button that has no name of its own.
  QQuickItem* labelled(const QString& label, QQuickItem* within = nullptr) {
    QQuickItem* from = within ? within : rootOf(window);
    QList<QQuickItem*> all;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (!shown(at)) return;
      if (says(at, label)) all << at;
      for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(from);
    // The control rather than the text inside it.
    for (QQuickItem* item : all)
      if (item->inherits("QQuickAbstractButton")) return item;
    return all.isEmpty() ? nullptr : all.first();
  }
  // The pop-up (a menu, a sheet) the item is shown in, if any.
  static QObject* popupOf(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem())
      if (at->parent() && at->parent()->inherits("QQuickPopup")) return at->parent();
    return nullptr;
  }
  // Shown, enabled, and in a pop-up that has come to rest where it opens.
  static bool pressable(QQuickItem* item) {
    if (!item || !item->isEnabled()) return false;
    QObject* popup = popupOf(item);
    return !popup || popup->property("opened").toBool();
  }
  bool clickLabelled(const QString& label, QQuickItem* within = nullptr) {
    QQuickItem* item = nullptr;
    test::spinUntil([&] { return pressable(item = labelled(label, within)); });
    if (!item) {
      QTest::qFail(qPrintable(QStringLiteral("no control labelled ") + label), __FILE__, __LINE__);
      return false;
    }
    clickAt(item);
    return true;
  }
  // The first shown item named `name` below `scope`.
  static QQuickItem* shownIn(QQuickItem* scope, const QString& name) {
    QList<QQuickItem*> named;
    collect(scope, name, named);
    for (QQuickItem* item : named)
      if (shown(item)) return item;
    return nullptr;
  }
  // A row of the sidebar by what it says.
  QQuickItem* sidebarRow(const QString& title) {
    QQuickItem* list = find(QStringLiteral("sidebarList"));
    if (!list) return nullptr;
    QList<QQuickItem*> rows;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (at->objectName().startsWith(QLatin1String("row:")) && at->property("title").toString() == title && shown(at))
        rows << at;
      for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(list);
    return rows.isEmpty() ? nullptr : rows.first();
  }
  bool clickSidebarRow(const QString& title) {
    QQuickItem* row = nullptr;
    test::spinUntil([&] { return (row = sidebarRow(title)) != nullptr; });
    if (!row) {
      QTest::qFail(qPrintable(QStringLiteral("no sidebar row ") + title), __FILE__, __LINE__);
      return false;
    }
    clickAt(row);
    return true;
  }

  MainWindowController* controller() {
    QQuickItem* home = find(QStringLiteral("homeView"));
    return home ? home->property("controller").value<MainWindowController*>() : nullptr;
  }
  // The transcript at rest: its list neither moving nor gliding to its end,
  // and no picture in it still loading (one that comes pushes what lies
  // below it), so what it shows stays where a click will land.
  bool transcriptAtRest() {
    return test::spinUntil([&] {
      QQuickItem* list = find(QStringLiteral("messageList"));
      return list && !list->property("moving").toBool() && !list->property("settling").toBool() &&
             !test::imageLoading(list);
    });
  }
  // The chat's last message as the transcript shows it.
  QString lastRow() {
    MainWindowController* c = controller();
    return c ? QStringLiteral("messageRow%1").arg(c->chat()->messages().size() - 1) : QString();
  }
  // Asks a question in the composer; the stand-in answers with `answer`.
  bool ask(Answer answer, const QString& question) {
    MainWindowController* c = controller();
    if (!c) return false;
    scripts->use(answer);
    const qsizetype before = c->chat()->messages().size();
    if (!click(QStringLiteral("composerTextArea"))) return false;
    type(question);
    key(Qt::Key_Return);
    const bool answered = test::spinUntil([&] { return c->chat()->messages().size() >= before + 2 && !c->chat()->isGenerating(); });
    if (!answered) QTest::qFail("the answer never ended", __FILE__, __LINE__);
    return answered && transcriptAtRest();
  }
  // The settings window, once it shows.
  QQuickWindow* settingsWindow() {
    auto* w = qobject_cast<QQuickWindow*>(window->findChild<QObject*>(QStringLiteral("settingsWindow")));
    return w && w->isVisible() ? w : nullptr;
  }
  static bool samePicture(const QByteArray& a, const QByteArray& b) {
    const QImage first = QImage::fromData(a).convertToFormat(QImage::Format_ARGB32);
    return !first.isNull() && first == QImage::fromData(b).convertToFormat(QImage::Format_ARGB32);
  }
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray served(const QString& path) {
    // What the stand-in serves at `path`, fetched as any client would.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(server.origin().toString() + path))));
    test::spinUntil([&] { return reply->isFinished(); });
    return reply->readAll();
  }

  // What the window shows in the middle of the step, as <pass>-<step>-<what>.png.
  void shot(const QString& what, QQuickWindow* of = nullptr) { screenshot(stepShot + QLatin1Char('-') + what, of); }
  // No animation of the window that ends by itself is still running (a
  // knob sliding, a colour fading); those that loop (spinners, shimmers) go on.
  // What the window shows now, once it has come to rest, as <pass>-<name>.png.
  void screenshot(const QString& name, QQuickWindow* of = nullptr) {
    QQuickWindow* w = of ? of : window.data();
    const QString file = QStringLiteral("%1-%2").arg(pass, name);
    // A shot of a moment: what still moves is taken as it is after a while.
    test::spinUntil([&] { return test::animationsAtRest(w); }, 5000);
    QVERIFY2(test::saveSettledScreenshot(w, shots, file), qPrintable(file));
  }

  // ---- the app ----

  void startApp(QSize size, const QString& theme) {
    // A pass that failed signed in ends its session as a sign-out does: the
    // viewer and the music are the process's, and go with the session.
    if (shell && shell->auth()->isAuthenticated()) shell->auth()->logout();
    quitApp();
    // A fresh profile: what an earlier pass stored is gone.
    for (const QString& key : UserDefaults::standard().keys()) UserDefaults::standard().remove(key);
    // The appearance the user chose, read as the app starts.
    UserDefaults::standard().set(ThemeManager::storageKey, theme);
    // What the stand-in agent runtime answers, and the skills it lists.
    const auto skill = [](const char* name, const char* description, bool ready) {
      return QJsonObject{{QStringLiteral("name"), QLatin1String(name)}, {QStringLiteral("description"), QLatin1String(description)},
                         {QStringLiteral("eligible"), ready}, {QStringLiteral("disabled"), false}};
    };
    const QString reply = QStringLiteral("Готово, папка на месте.\n\nПлан:\n- [x] Осмотреть папку\n- [ ] Составить отчёт\n");
    const QJsonObject replyRecord{
        {QStringLiteral("type"), QStringLiteral("message")},
        {QStringLiteral("id"), QStringLiteral("walk-reply")},
        {QStringLiteral("message"),
         QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                     {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                        {QStringLiteral("text"), reply}}}}}}};
    const QJsonObject scenario{
        {QStringLiteral("steps"), QJsonArray{QJsonObject{{QStringLiteral("transcript"), replyRecord}},
                                             QJsonObject{{QStringLiteral("answer"), QJsonArray{reply}}}}},
        {QStringLiteral("skills"), QJsonObject{{QStringLiteral("skills"), QJsonArray{skill("github", "Interact with GitHub using gh", true),
                                                                                   skill("weather", "Get current weather", true),
                                                                                   skill("summarize", "Summarize URLs", false)}}}}};
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/.zudovada-standin")));
    QFile scenarioFile(QDir::homePath() + QStringLiteral("/.zudovada-standin/scenario.json"));
    QVERIFY(scenarioFile.open(QIODevice::WriteOnly) && scenarioFile.write(QJsonDocument(scenario).toJson()) > 0);
    scenarioFile.close();
    // The agent's folder as a repository of one commit on "main", with a new file.
    QVERIFY(makeAgentRepository());
    // Where the save sheets open: a folder of the home the walk keeps to itself, empty.
    QDir(savesFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(savesFolder()));
    // Signed out, whatever the pass before left.
    APIClient::shared().setAuthToken(std::nullopt);
    test::wait(APIClient::shared().tokenStoreIdle());
    shell = std::make_unique<AppShell>();
    engine = std::make_unique<QQmlApplicationEngine>();
    wiring = std::make_unique<AppWiring>(*shell, *engine, AppWiring::Parts{});
    engine->addImportPath(QStringLiteral("qrc:/"));
    installWebSignInLoader(*engine);
    engine->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(shell.get())}});
    FileDialogPlaces::shared().remember(QUrl::fromLocalFile(savesFolder()), true);
    engine->load(QUrl(QStringLiteral("qrc:/Zorva/App/Main.qml")));
    QVERIFY2(!engine->rootObjects().isEmpty(), "the main window did not load");
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QVERIFY(window);
    wiring->startDictation();
    window->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(test::spinUntil([&] { return window->isActive(); }));
  }
  void quitApp() {
    engine.reset();
    wiring.reset();
    shell.reset();
  }

  // ---- the steps ----

  void startShowsTheConsent() {
    await(QStringLiteral("consentSheet/acceptButton"));
    QVERIFY(gone(QStringLiteral("splash")));
  }

  void consentDeclinedThenAccepted() {
    QVERIFY(click(QStringLiteral("consentSheet/declineButton")));
    QVERIFY(click(QStringLiteral("alertOkButton")));
    QVERIFY(gone(QStringLiteral("declineAlert")));
    QVERIFY(click(QStringLiteral("consentSheet/acceptButton")));
    QVERIFY(gone(QStringLiteral("consentSheet")));
  }

  void signInByEmail() {
    QVERIFY(click(QStringLiteral("emailField")));
    type(QStringLiteral("walker@zorva.local"));
    QVERIFY(click(QStringLiteral("continueButton")));
    QVERIFY(await(QStringLiteral("pinCode")));
    type(standin::AuthService::demoCode);
    QVERIFY(await(QStringLiteral("homeView")));
    QVERIFY(await(QStringLiteral("mainToolbar")));
  }

  void dictationOfferPutOff() {
    QVERIFY(click(QStringLiteral("promoCard/promoLater")));
    QVERIFY(gone(QStringLiteral("promoCard")));
  }

  void menuBarMenus() {
    auto* bar = qvariant_cast<QQuickItem*>(window->property("menuBar"));
    QVERIFY(bar);
    const QList<std::pair<QString, QString>> menus{{QStringLiteral("Файл"), QStringLiteral("Новая беседа")},
                                                   {QStringLiteral("Справка"), QStringLiteral("Проверить обновления…")}};
    int walked = 0;
    for (const auto& pair : menus) {
      // Named, not bound: clang lets no lambda capture a structured binding.
      const QString& menu = pair.first;
      const QString& entry = pair.second;
      QVERIFY(clickLabelled(menu, bar));
      QQuickItem* item = nullptr;
      QVERIFY2(test::spinUntil([&] { return pressable(item = labelled(entry, overlayOf(window))); }), qPrintable(menu));
      QObject* popup = popupOf(item);
      clickAt(item);
      QVERIFY2(test::spinUntil([&] { return !popup->property("visible").toBool(); }), qPrintable(menu));
      ++walked;
    }
    QCOMPARE(walked, 2);
    // The stand-in has no update feed: the check the user asked for says so
    // in the window until it is closed.
    QVERIFY(test::spinUntil([&] { return textOf(QStringLiteral("linkFailureToast/linkFailureText")).contains(QStringLiteral("обновлени")); }));
    shot(QStringLiteral("update-check"));
    // The notice costs the user no input: the composer keeps the keyboard the
    // new chat gave it, and a click on the field, whatever part of it, lands there.
    QVERIFY(noticeCoversNothingOf(QStringLiteral("composerBar")));
    QVERIFY(noticeCoversNothingOf(QStringLiteral("mainToolbar")));
    MainWindowController* c = controller();
    QVERIFY(c);
    type(QStringLiteral("Пишу"));
    QVERIFY2(test::spinUntil([&] { return c->composer()->text() == QStringLiteral("Пишу"); }),
             qPrintable(QStringLiteral("the composer holds \"%1\"").arg(c->composer()->text())));
    QVERIFY(click(QStringLiteral("composerTextArea")));
    type(QStringLiteral(" дальше"));
    QVERIFY2(test::spinUntil([&] { return c->composer()->text() == QStringLiteral("Пишу дальше"); }),
             qPrintable(QStringLiteral("the composer holds \"%1\"").arg(c->composer()->text())));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    QVERIFY(test::spinUntil([&] { return c->composer()->text().isEmpty(); }));
    QVERIFY(click(QStringLiteral("linkFailureToast/linkFailureClose")));
    QVERIFY(gone(QStringLiteral("linkFailureToast")));
  }

  // The notice shown lies over no part of the item at `path`.
  bool noticeCoversNothingOf(const QString& path) {
    QQuickItem* notice = find(QStringLiteral("linkFailureToast"));
    QQuickItem* item = await(path);
    if (!notice || !item) return false;
    test::polishWindow(window);
    const QRectF over = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
    const QRectF under = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (!over.intersects(under)) return true;
    QTest::qFail(qPrintable(QStringLiteral("the notice at %1,%2 %3×%4 covers %5")
                                .arg(over.x()).arg(over.y()).arg(over.width()).arg(over.height()).arg(path)),
                 __FILE__, __LINE__);
    return false;
  }

  void answerText() {
    QVERIFY(ask(Answer::plainText, QStringLiteral("Покажи пример")));
    QQuickItem* markdown = await(lastRow() + QStringLiteral("/part_markdown"));
    QVERIFY(markdown);
    QVERIFY(test::spinUntil([&] { return test::shownText(markdown).contains(QStringLiteral("Готово.")); }));
  }

  void answerThinking() {
    QVERIFY(ask(Answer::thinkingThenText, QStringLiteral("Где Казань?")));
    QVERIFY(click(lastRow() + QStringLiteral("/thinkingHeader")));
    QQuickItem* thinking = await(lastRow() + QStringLiteral("/thinkingText"));
    QVERIFY(thinking);
    QVERIFY(thinking->property("text").toString().contains(QStringLiteral("Нужно назвать регион.")));
  }

  void answerPicture() {
    QVERIFY(ask(Answer::image, QStringLiteral("Нарисуй кота")));
    QVERIFY(await(lastRow() + QStringLiteral("/picture")));
  }

  // «Изменить» from the picture's menu hands it to the composer.
  void pictureToEditFromItsMenu() {
    QVERIFY(transcriptAtRest());
    QVERIFY(click(lastRow() + QStringLiteral("/picture"), Qt::RightButton));
    QQuickItem* menu = await(QStringLiteral("contextMenu"));
    QVERIFY(menu);
    shot(QStringLiteral("menu"));
    QVERIFY(clickLabelled(QStringLiteral("Изменить"), menu));
    QVERIFY(await(QStringLiteral("composerBar/editImagePreview")));
    shot(QStringLiteral("composer"));
    QVERIFY(click(QStringLiteral("composerBar/editImageRemove")));
    QVERIFY(gone(QStringLiteral("composerBar/editImagePreview")));
  }

  // «Сохранить как...» from the picture's menu: a click on the sheet's rows
  // reaches nothing beneath, and the picture shown is what is written.
  void pictureSavedFromItsMenu() {
    QVERIFY(transcriptAtRest());
    const QString folder = newSaveFolder(QStringLiteral("Кот"));
    QVERIFY(click(lastRow() + QStringLiteral("/picture"), Qt::RightButton));
    QQuickItem* menu = await(QStringLiteral("contextMenu"));
    QVERIFY(menu);
    QVERIFY(clickLabelled(QStringLiteral("Сохранить как..."), menu));
    QVERIFY(saveIntoTheFolderByMouse(QStringLiteral("saveFileDialog"), QStringLiteral("Кот"), QStringLiteral("кот")));
    QVERIFY2(!find(QStringLiteral("imageViewerOverlay")), "a click on the save sheet's row opened the image viewer beneath it");
    // Written as a PNG of the picture served.
    const QString written = writtenFile(folder, QStringLiteral("кот"));
    QVERIFY(!written.isEmpty());
    QVERIFY2(samePicture(bytesOf(written), served(QStringLiteral("/demo/media/image-3.bmp"))), "the file written is not the picture shown");
  }

  // The update check the user asks for from the menu bar, which the stand-in
  // cannot answer: said in the window until closed.
  bool updateCheckFails() {
    auto* bar = qvariant_cast<QQuickItem*>(window->property("menuBar"));
    if (!bar || !clickLabelled(QStringLiteral("Справка"), bar)) return false;
    QQuickItem* entry = nullptr;
    if (!test::spinUntil([&] { return pressable(entry = labelled(QStringLiteral("Проверить обновления…"), overlayOf(window))); })) {
      QTest::qFail("the update check is not in the menu", __FILE__, __LINE__);
      return false;
    }
    clickAt(entry);
    const bool told = test::spinUntil([&] {
      return textOf(QStringLiteral("linkFailureToast/linkFailureText")).contains(QStringLiteral("обновлени"));
    });
    if (!told) QTest::qFail("the failed update check was never told", __FILE__, __LINE__);
    return told;
  }

  // The picture in the viewer; a notice told meanwhile leaves its actions
  // free: «Сохранить» opens its sheet under the notice.
  void pictureInTheViewer() {
    QVERIFY(transcriptAtRest());
    QVERIFY(click(lastRow() + QStringLiteral("/picture")));
    QVERIFY(await(QStringLiteral("imageViewerOverlay/viewerImage")));
    shot(QStringLiteral("viewer"));
    QVERIFY(updateCheckFails());
    shot(QStringLiteral("viewer-notice"));
    QVERIFY(noticeCoversNothingOf(QStringLiteral("imageViewerOverlay/actionBar")));
    QVERIFY(noticeCoversNothingOf(QStringLiteral("imageViewerOverlay/closeButton")));
    QVERIFY(click(QStringLiteral("imageViewerOverlay/saveButton")));
    QVERIFY(await(QStringLiteral("imageSaveDialog/fileNameTextField")));
    key(Qt::Key_Escape);
    QVERIFY(gone(QStringLiteral("imageSaveDialog/fileNameTextField")));
    QVERIFY(click(QStringLiteral("linkFailureToast/linkFailureClose")));
    QVERIFY(gone(QStringLiteral("linkFailureToast")));
    QVERIFY(click(QStringLiteral("imageViewerOverlay/closeButton")));
    QVERIFY(gone(QStringLiteral("imageViewerOverlay")));
  }

  void answerVideo() {
    QVERIFY(ask(Answer::video, QStringLiteral("Сними видео")));
    QVERIFY(await(lastRow() + QStringLiteral("/part_video")));
  }

  void answerFileCard() {
    QVERIFY(ask(Answer::file, QStringLiteral("Составь отчёт")));
    QQuickItem* card = await(lastRow() + QStringLiteral("/fileCard"));
    QVERIFY(card);
    QVERIFY(labelled(QStringLiteral("report.pdf"), card));
    QCOMPARE(textOf(lastRow() + QStringLiteral("/fileCard/fileCaption")), QStringLiteral("PDF файл"));
  }

  // The artifact's card opens its sheet over the window; its PDF is exported
  // and saved where the user chose.
  void answerArtifactWithItsSheet() {
    QVERIFY(ask(Answer::artifact, QStringLiteral("Составь план поездки")));
    QVERIFY(click(lastRow() + QStringLiteral("/part_artifact")));
    QQuickItem* body = await(QStringLiteral("artifactMarkdown"));
    QVERIFY(body);
    const QRectF place = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
    QVERIFY2(place.left() >= 0 && place.right() <= window->width() && place.top() >= 0, "the sheet lies outside the window");
    QVERIFY2(place.width() > window->width() / 2, qPrintable(QStringLiteral("the sheet is not over the window: %1 wide").arg(place.width())));
    QVERIFY(test::spinUntil([&] { return test::shownText(body).contains(QStringLiteral("Купить билеты")); }));
    shot(QStringLiteral("sheet"));
    // Shared: its text copied, then sent by mail.
    QGuiApplication::clipboard()->clear();
    QVERIFY(clickLabelled(QStringLiteral("Действия с артефактом")));
    QVERIFY(clickLabelled(QStringLiteral("Копировать содержимое")));
    QVERIFY(test::spinUntil([] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("Забронировать отель")); }));
    links.opened.clear();
    QVERIFY(clickLabelled(QStringLiteral("Действия с артефактом")));
    QVERIFY(clickLabelled(QStringLiteral("Отправить текст по почте")));
    QVERIFY(test::spinUntil([&] {
      return !links.opened.isEmpty() && links.opened.last().scheme() == QLatin1String("mailto") &&
             QUrl::fromPercentEncoding(links.opened.last().toEncoded()).contains(QStringLiteral("Собрать вещи"));
    }));
    QVERIFY(clickLabelled(QStringLiteral("Действия с артефактом")));
    QVERIFY(clickLabelled(QStringLiteral("Экспорт в PDF")));
    const QString folder = newSaveFolder(QStringLiteral("Планы"));
    QVERIFY(click(QStringLiteral("saveExportAsButton")));
    QVERIFY(saveIntoTheFolderByMouse(QStringLiteral("exportSaveDialog"), QStringLiteral("Планы"), QStringLiteral("план")));
    QVERIFY(test::spinUntil([&] { return !textOf(QStringLiteral("exportSaveStatus")).isEmpty(); }));
    shot(QStringLiteral("exported"));
    const QString written = writtenFile(folder, QStringLiteral("план"));
    QVERIFY(!written.isEmpty());
    QVERIFY(bytesOf(written).startsWith("%PDF"));
    QVERIFY(clickLabelled(QStringLiteral("Закрыть")));
    key(Qt::Key_Escape);
    QVERIFY(gone(QStringLiteral("artifactMarkdown")));
  }

  void answerWebSearchWithSources() {
    QVERIFY(ask(Answer::webSearch, QStringLiteral("Погода в Казани")));
    QVERIFY(click(lastRow() + QStringLiteral("/part_searchResults/tab1")));
    QVERIFY(await(lastRow() + QStringLiteral("/part_searchResults/sourcesView")));
  }

  void answerError() {
    QVERIFY(ask(Answer::error, QStringLiteral("Ещё вопрос")));
    QVERIFY(await(QStringLiteral("generationErrorBanner")));
    QVERIFY(textOf(QStringLiteral("generationErrorText")).contains(ChatStreamScripts::errorMessage()));
  }

  void sidebarChatThenNewChat() {
    QVERIFY(clickSidebarRow(QStringLiteral("Рецепт борща")));
    QVERIFY(test::spinUntil([&] { return window->title() == QStringLiteral("Рецепт борща"); }));
    QVERIFY(clickSidebarRow(QStringLiteral("Новый чат")));
    QVERIFY(test::spinUntil([&] { return window->title() == QStringLiteral("Zorva AI"); }));
    QVERIFY(click(QStringLiteral("newChatButton")));
  }

  void mediaGrids() {
    QVERIFY(clickSidebarRow(QStringLiteral("Медиа")));
    QVERIFY(await(QStringLiteral("imageGrid")));
    QVERIFY(test::spinUntil([&] { return find(QStringLiteral("imageGrid/picture")) != nullptr; }));
    QVERIFY(clickLabelled(QStringLiteral("Видео")));
    QVERIFY(await(QStringLiteral("videoGrid")));
    QVERIFY(clickLabelled(QStringLiteral("Музыка")));
    QVERIFY(await(QStringLiteral("musicList")));
    QVERIFY(clickLabelled(QStringLiteral("Фото")));
    QVERIFY(await(QStringLiteral("imageGrid")));
  }

  // The second cell of a grid opened in the viewer, saved from it: the click
  // on the sheet reaches nothing beneath, the viewer stays on that item and
  // its bytes are what is written.
  void saveSecondCellFromTheViewer(const QString& tab, const QString& grid, const QString& dialog, const QString& name,
                                   const QString& servedPath) {
    QVERIFY(clickLabelled(tab));
    QQuickItem* gridView = await(grid);
    QVERIFY(gridView);
    QQuickItem* second = nullptr;
    QVERIFY(test::spinUntil([&] {
      QList<QQuickItem*> cells;
      collect(gridView, QStringLiteral("picture"), cells);
      cells.erase(std::remove_if(cells.begin(), cells.end(), [](QQuickItem* c) { return !shown(c); }), cells.end());
      std::sort(cells.begin(), cells.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene({}), pb = b->mapToScene({});
        return pa.y() < pb.y() - 1 || (qAbs(pa.y() - pb.y()) <= 1 && pa.x() < pb.x());
      });
      second = cells.size() >= 2 ? cells.at(1) : nullptr;
      return second != nullptr;
    }));
    clickAt(second);
    QVERIFY(await(QStringLiteral("imageViewerOverlay/counter")));
    const QString counter = textOf(QStringLiteral("imageViewerOverlay/counter"));
    QVERIFY2(counter.startsWith(QStringLiteral("2 ")), qPrintable(counter));
    shot(QStringLiteral("viewer"));
    const QString folder = newSaveFolder(tab);
    QVERIFY(click(QStringLiteral("imageViewerOverlay/saveButton")));
    QVERIFY(saveIntoTheFolderByMouse(dialog, tab, name));
    const QString after = textOf(QStringLiteral("imageViewerOverlay/counter"));
    QVERIFY2(after == counter, qPrintable(QStringLiteral("the viewer went from item %1 to %2 under its save sheet").arg(counter, after)));
    const QString file = writtenFile(folder, name);
    QVERIFY(!file.isEmpty());
    const QByteArray bytes = bytesOf(file), original = served(servedPath);
    // A video as it was served, a picture as the same picture.
    QVERIFY2(bytes == original || samePicture(bytes, original),
             qPrintable(QStringLiteral("%1 does not hold the item shown when its sheet opened").arg(file)));
    QVERIFY(click(QStringLiteral("imageViewerOverlay/closeButton")));
    QVERIFY(gone(QStringLiteral("imageViewerOverlay")));
  }
  void mediaSecondVideoSavedFromTheViewer() {
    saveSecondCellFromTheViewer(QStringLiteral("Видео"), QStringLiteral("videoGrid"), QStringLiteral("videoSaveDialog"),
                                QStringLiteral("видео-2"), QStringLiteral("/demo/media/clip-2.avi"));
  }
  void mediaSecondPictureSavedFromTheViewer() {
    saveSecondCellFromTheViewer(QStringLiteral("Фото"), QStringLiteral("imageGrid"), QStringLiteral("imageSaveDialog"),
                                QStringLiteral("фото-2"), QStringLiteral("/demo/media/image-2.bmp"));
  }

  // The settings window opened from the sidebar, once it shows.
  QQuickWindow* openSettings() {
    if (!click(QStringLiteral("settingsButton"))) return nullptr;
    QQuickWindow* settings = nullptr;
    test::spinUntil([&] { return (settings = settingsWindow()) != nullptr && settings->isExposed(); });
    if (!settings) QTest::qFail("the settings window never showed", __FILE__, __LINE__);
    return settings;
  }
  // The settings window closed as its title bar's button does, the main window active again.
  bool closeSettings(QQuickWindow* settings) {
    settings->close();
    window->requestActivate();
    return test::spinUntil([&] { return window->isActive(); });
  }

  // An organization made in the settings while the media grid shows, its
  // pages walked, then back to the personal account: the grid empties for
  // the organization, which has no media yet, and fills again.
  void organizationMadeWhileTheMediaShow() {
    QVERIFY(clickLabelled(QStringLiteral("Фото")));
    QVERIFY(await(QStringLiteral("imageGrid/picture")));
    QQuickWindow* settings = openSettings();
    QVERIFY(settings);
    QVERIFY(click(QStringLiteral("sidebar_account"), Qt::LeftButton, settings));
    QVERIFY(click(QStringLiteral("createOrganizationRow"), Qt::LeftButton, settings));
    QVERIFY(click(QStringLiteral("createOrgSheet/newOrgNameField"), Qt::LeftButton, settings));
    const QString name = QStringLiteral("Студия ") + pass;
    type(name, settings);
    QVERIFY(click(QStringLiteral("createOrgSheet/createOrgButton"), Qt::LeftButton, settings));
    QVERIFY(test::spinUntil([&] { return textOf(QStringLiteral("sidebarOrganizationHeader"), settings).compare(name, Qt::CaseInsensitive) == 0; }));
    QVERIFY(test::spinUntil([&] { return !find(QStringLiteral("imageGrid/picture")); }));
    for (const QString& page : {QStringLiteral("sidebar_orgSettings"), QStringLiteral("sidebar_orgMembers")}) {
      QVERIFY(click(page, Qt::LeftButton, settings));
      QVERIFY2(await(QStringLiteral("settingsPage"), settings), qPrintable(page));
      shot(page, settings);
    }
    QVERIFY(click(QStringLiteral("sidebar_account"), Qt::LeftButton, settings));
    QVERIFY(click(QStringLiteral("accountRow_0"), Qt::LeftButton, settings));
    QVERIFY(test::spinUntil([&] { return !find(QStringLiteral("sidebarOrganizationHeader"), settings); }));
    QVERIFY(closeSettings(settings));
    QVERIFY(await(QStringLiteral("imageGrid/picture")));
  }

  void projectOpenedWithItsFiles() {
    QVERIFY(clickSidebarRow(QStringLiteral("Исследование рынка")));
    QVERIFY(await(QStringLiteral("projectDetailView")));
    QVERIFY(click(QStringLiteral("projectDetailView/allFilesButton")));
    QVERIFY(await(QStringLiteral("filesSheet")));
    shot(QStringLiteral("files"));
    key(Qt::Key_Escape);
    QVERIFY(gone(QStringLiteral("filesSheet")));
    QVERIFY(click(QStringLiteral("backToProjectsButton")));
    QVERIFY(await(QStringLiteral("projectsView/projectRow")));
  }

  void projectCreated() {
    QVERIFY(click(QStringLiteral("createProjectButton")));
    const QString name = QStringLiteral("Проект ") + pass;
    QVERIFY(!sidebarRow(name));
    QVERIFY(click(QStringLiteral("createProjectSheet/projectNameField")));
    type(name);
    QVERIFY(click(QStringLiteral("createProjectSheet/createButton")));
    QVERIFY(gone(QStringLiteral("createProjectSheet")));
    QVERIFY(test::spinUntil([&] { return sidebarRow(name) != nullptr; }));
  }

  // The agent's side: its runtime installed (the first pass installs it,
  // the others find it there), then its tour, which the section offers
  // when it is shown with the runtime in place: never over a running
  // install, so after a first install at the section's next visit.
  void agentRuntimeAndTour() {
    QVERIFY(click(QStringLiteral("agentModeButton")));
    QVERIFY(test::spinUntil([&] { return find(QStringLiteral("agentSetup/installAgentButton")) || find(QStringLiteral("onboardingGuideView")); }));
    if (find(QStringLiteral("agentSetup/installAgentButton"))) {
      QVERIFY(click(QStringLiteral("agentSetup/installAgentButton")));
      QVERIFY(test::spinUntil([&] { return find(QStringLiteral("agentConversation")) != nullptr; }, 60000));
      QVERIFY(click(QStringLiteral("chatModeButton")));
      QVERIFY(click(QStringLiteral("agentModeButton")));
    }
    QVERIFY(await(QStringLiteral("onboardingGuideView")));
    walkTour();
    QVERIFY(await(QStringLiteral("agentConversation")));
  }

  // The switch's knob comes to rest under the side that is shown.
  bool knobUnder(const QString& side) {
    const auto centreX = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, 0)).x(); };
    const bool under = test::spinUntil([&] {
      QQuickItem* knob = find(QStringLiteral("modeKnob"));
      QQuickItem* label = find(side);
      return knob && label && qAbs(centreX(knob) - centreX(label)) < 1;
    });
    if (!under) {
      QQuickItem* knob = find(QStringLiteral("modeKnob"));
      QQuickItem* label = find(side);
      QTest::qFail(qPrintable(QStringLiteral("the knob rests at %1, the label %2 at %3")
                                  .arg(knob ? centreX(knob) : -1).arg(side).arg(label ? centreX(label) : -1)),
                   __FILE__, __LINE__);
    }
    return under;
  }

  // A new session in the agent's folder (its row's «+», shown under the
  // pointer), asked something, answered.
  void agentMessageAnswered() {
    QVERIFY(knobUnder(QStringLiteral("agentModeButton")));
    QQuickItem* folder = nullptr;
    QVERIFY(test::spinUntil([&] { return (folder = sidebarRow(QStringLiteral("DedavUR"))) != nullptr; }));
    QTest::mouseMove(window, folder->mapToScene(QPointF(folder->width() / 2, folder->height() / 2)).toPoint());
    QQuickItem* newSession = nullptr;
    QVERIFY(test::spinUntil([&] { return (newSession = shownIn(folder, QStringLiteral("newItemButton"))) != nullptr; }));
    clickAt(newSession);
    QVERIFY(click(QStringLiteral("agentComposerField")));
    type(QStringLiteral("Привет, агент"));
    key(Qt::Key_Return);
    QVERIFY(await(QStringLiteral("agentMessageList/userMessage")));
    QVERIFY(await(QStringLiteral("agentMessageList/assistantMessage")));
    QVERIFY(test::spinUntil([&] {
      return test::shownText(find(QStringLiteral("agentMessageList/assistantMessage"))).contains(QStringLiteral("Готово, папка на месте."));
    }));
  }

  // The panel opened on each tab in turn and hidden from it.
  void agentPanelOnEachTab() {
    const QList<std::pair<QString, QString>> tabs{{QStringLiteral("agentTabGit"), QStringLiteral("gitPanel")},
                                                  {QStringLiteral("agentTabТерминал"), QStringLiteral("terminalPanel")},
                                                  {QStringLiteral("agentTabЗадачи"), QStringLiteral("tasksPanel")},
                                                  {QStringLiteral("agentTabПлан"), QStringLiteral("planPanel")}};
    int walked = 0;
    for (const auto& [tab, panel] : tabs) {
      QVERIFY(click(QStringLiteral("showAgentPanelButton")));
      QVERIFY(click(tab));
      QVERIFY2(await(QStringLiteral("agentPanel/") + panel), qPrintable(panel));
      shot(panel);
      // The reply's plan is listed on its tab.
      if (panel == QLatin1String("planPanel")) QVERIFY(await(QStringLiteral("agentPanel/planPanel/planRow")));
      QVERIFY(click(QStringLiteral("hideAgentPanelButton")));
      QVERIFY(gone(QStringLiteral("agentPanel")));
      ++walked;
    }
    QCOMPARE(walked, 4);
  }

  void agentTerminal() {
    QVERIFY(click(QStringLiteral("showAgentPanelButton")));
    QVERIFY(click(QStringLiteral("agentTabТерминал")));
    // The terminal itself, inside its view of the same name.
    QQuickItem* terminal = nullptr;
    QVERIFY(test::spinUntil([&] {
      QList<QQuickItem*> named;
      collect(rootOf(window), QStringLiteral("agentTerminal"), named);
      for (QQuickItem* item : named)
        if (shown(item) && item->inherits("zorva::agentviews::TerminalItem")) terminal = item;
      return terminal != nullptr;
    }));
    clickAt(terminal);
    type(QStringLiteral("echo walked-$((6*7))"));
    key(Qt::Key_Return);
    QVERIFY(test::spinUntil([&] {
      for (int row = 0; row < terminal->property("rows").toInt(); ++row) {
        QString line;
        QMetaObject::invokeMethod(terminal, "visibleLineText", Q_RETURN_ARG(QString, line), Q_ARG(int, row));
        // The command's output, not its echo.
        if (line.contains(QLatin1String("walked-42"))) return true;
      }
      return false;
    }));
  }

  // The agent folder's repository in the git panel: its branch and its
  // change; a new branch made from BRANCHES, folded as it starts, by its «+».
  void agentGitPanel() {
    QVERIFY(click(QStringLiteral("agentTabGit")));
    QVERIFY(await(QStringLiteral("gitPanel")));
    QVERIFY(test::spinUntil([&] { return textOf(QStringLiteral("gitPanel/branchName")) == QLatin1String("main"); }));
    QVERIFY(await(QStringLiteral("gitPanel/row:file:заметки.txt")));
    QVERIFY(click(QStringLiteral("gitPanel/branchesHeaderButton")));
    QVERIFY(click(QStringLiteral("gitPanel/newBranchField")));
    type(QStringLiteral("walk"));
    shot(QStringLiteral("new-branch"));
    QVERIFY(click(QStringLiteral("gitPanel/confirmNewBranchButton")));
    QVERIFY(test::spinUntil([&] { return textOf(QStringLiteral("gitPanel/branchName")) == QLatin1String("walk"); }));
    shot(QStringLiteral("panel"));
    QVERIFY(click(QStringLiteral("hideAgentPanelButton")));
    QVERIFY(gone(QStringLiteral("agentPanel")));
  }

  void agentSkills() {
    QVERIFY(clickSidebarRow(QStringLiteral("Навыки")));
    QVERIFY(await(QStringLiteral("skillsGrid")));
    QVERIFY(click(QStringLiteral("chatModeButton")));
    QVERIFY(await(QStringLiteral("chatSection")));
  }

  // Every page the settings window lists, by its row.
  void settingsEveryPage() {
    QQuickWindow* settings = openSettings();
    QVERIFY(settings);
    QList<QQuickItem*> rows;
    QVERIFY(test::spinUntil([&] {
      rows.clear();
      std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName().startsWith(QLatin1String("sidebar_")) && shown(at)) rows << at;
        for (QQuickItem* child : at->childItems()) walk(child);
      };
      walk(settings->contentItem());
      return rows.size() >= 6;
    }));
    QStringList titles;
    for (QQuickItem* row : rows) {
      clickAt(row);
      const QString title = row->property("title").toString();
      QVERIFY2(test::spinUntil([&] { return textOf(QStringLiteral("pageTitle"), settings) == title; }),
               qPrintable(title));
      QVERIFY2(find(QStringLiteral("settingsPage"), settings) || find(QStringLiteral("otherAreaPage"), settings), qPrintable(title));
      screenshot(QStringLiteral("settings-") + row->property("section").toString(), settings);
      titles << title;
    }
    QCOMPARE(titles.size(), rows.size());
  }

  // A notice of the settings window (a folder of the agent's that nothing on
  // the desktop opens) lies over none of the page's controls, so the next
  // one the user presses is reached.
  void settingsNoticeCoversNoControl() {
    QQuickWindow* settings = settingsWindow();
    QVERIFY(settings);
    // At the least size the window allows, where the page fills it.
    const QSize before = settings->size();
    const auto restoreSize = qScopeGuard([&] { settings->resize(before); });
    settings->resize(settings->minimumSize());
    QVERIFY(test::spinUntil([&] { return settings->size() == settings->minimumSize(); }));
    QVERIFY(click(QStringLiteral("sidebar_agent"), Qt::LeftButton, settings));
    LinkOpener::setDesktopHandler([](const QUrl&) { return false; });
    const auto restoreDesktop = qScopeGuard([] { LinkOpener::setDesktopHandler({}); });
    QVERIFY(click(QStringLiteral("openLogsButton"), Qt::LeftButton, settings));
    QQuickItem* notice = await(QStringLiteral("linkFailureToast"), settings);
    QVERIFY(notice);
    const QString logsText = textOf(QStringLiteral("linkFailureToast/linkFailureText"), settings);
    QVERIFY(!logsText.isEmpty());
    shot(QStringLiteral("notice"), settings);
    test::polishWindow(settings);
    const QRectF over = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
    QStringList covered;
    int controls = 0;
    // What of a control shows: its rectangle within every clipping parent and the window.
    std::function<void(QQuickItem*, QRectF)> walk = [&](QQuickItem* at, QRectF showing) {
      if (at == notice || !at->isVisible()) return;
      const QRectF rect = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
      if (at->clip()) showing &= rect;
      if ((at->inherits("QQuickAbstractButton") || at->inherits("QQuickTextInput")) && at->isEnabled() &&
          !(rect & showing).isEmpty()) {
        ++controls;
        if ((rect & showing).intersects(over)) covered << at->objectName() + QLatin1Char(' ') + at->property("text").toString();
      }
      for (QQuickItem* child : at->childItems()) walk(child, showing);
    };
    walk(settings->contentItem(), QRectF(QPointF(0, 0), settings->size()));
    QVERIFY(controls > 0);
    QVERIFY2(covered.isEmpty(), qPrintable(QStringLiteral("the notice covers ") + covered.join(QStringLiteral(", "))));
    QVERIFY(click(QStringLiteral("openConfigButton"), Qt::LeftButton, settings));
    QVERIFY(test::spinUntil([&] {
      const QString now = textOf(QStringLiteral("linkFailureToast/linkFailureText"), settings);
      return !now.isEmpty() && now != logsText;
    }));
    QVERIFY(click(QStringLiteral("linkFailureToast/linkFailureClose"), Qt::LeftButton, settings));
    QVERIFY(gone(QStringLiteral("linkFailureToast"), settings));
  }

  // Both tours replayed from the general page, each closed by its button.
  void settingsToursReplayed() {
    QQuickWindow* settings = settingsWindow();
    QVERIFY(settings);
    for (const QString& replay : {QStringLiteral("replayAppTourButton"), QStringLiteral("replayAgentTourButton")}) {
      QVERIFY(click(QStringLiteral("sidebar_general"), Qt::LeftButton, settings));
      QVERIFY(click(replay, Qt::LeftButton, settings));
      QVERIFY(await(QStringLiteral("onboardingGuideView"), settings));
      QVERIFY(click(QStringLiteral("onboardingGuideView/closeButton"), Qt::LeftButton, settings));
      QVERIFY(test::spinUntil([&] { return !find(QStringLiteral("onboardingGuideView"), settings); }));
    }
  }

  // Signed out from the settings the menu bar opens while a picture of the
  // media shows in the viewer, which covers the sidebar; signed in again, the
  // window shows the new session, not the viewer the old one left open.
  void signOutWithTheViewerOpen() {
    if (QQuickWindow* open = settingsWindow()) QVERIFY(closeSettings(open));
    QVERIFY(clickSidebarRow(QStringLiteral("Медиа")));
    QVERIFY(click(QStringLiteral("imageGrid/picture")));
    QVERIFY(await(QStringLiteral("imageViewerOverlay/viewerImage")));
    auto* bar = qvariant_cast<QQuickItem*>(window->property("menuBar"));
    QVERIFY(bar);
    QVERIFY(clickLabelled(QStringLiteral("Файл"), bar));
    QVERIFY(clickLabelled(QStringLiteral("Настройки…"), overlayOf(window)));
    QQuickWindow* settings = nullptr;
    QVERIFY(test::spinUntil([&] { return (settings = settingsWindow()) != nullptr && settings->isExposed(); }));
    QVERIFY(click(QStringLiteral("sidebar_account"), Qt::LeftButton, settings));
    QVERIFY(click(QStringLiteral("logoutButton"), Qt::LeftButton, settings));
    QQuickItem* alert = await(QStringLiteral("logoutAlert"), settings);
    QVERIFY(alert);
    QVERIFY(clickLabelled(QStringLiteral("Выйти"), alert));
    QVERIFY(test::spinUntil([&] { return find(QStringLiteral("emailField")) != nullptr; }));
    QVERIFY(!shell->auth()->isAuthenticated());
    QVERIFY(closeSettings(settings));
    signInByEmail();
    QVERIFY2(!find(QStringLiteral("imageViewerOverlay")), "the viewer of the signed-out session shows over the new one");
  }

  // ---- what several steps share ----

  void walkTour() {
    shot(QStringLiteral("tour"));
    for (int i = 0; i < 12 && find(QStringLiteral("onboardingGuideView")); ++i) {
      const QString counter = textOf(QStringLiteral("onboardingGuideView/stepCounter"));
      QVERIFY(click(QStringLiteral("onboardingGuideView/primaryButton")));
      QVERIFY(test::spinUntil([&] {
        return !find(QStringLiteral("onboardingGuideView")) || textOf(QStringLiteral("onboardingGuideView/stepCounter")) != counter;
      }));
    }
    QVERIFY(gone(QStringLiteral("onboardingGuideView")));
  }

  static bool git(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Walker"), QStringLiteral("-c"),
                                                     QStringLiteral("user.email=walker@zorva.local")} + arguments);
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }
  static bool makeAgentRepository() {
    const QString folder = AgentProjectStore::defaultDocumentsFolder() + QStringLiteral("/DedavUR");
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) return false;
    QFile readme(folder + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::WriteOnly) || readme.write("# Папка агента\n") <= 0) return false;
    readme.close();
    if (!git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}) ||
        !git(folder, {QStringLiteral("add"), QStringLiteral("README.md")}) ||
        !git(folder, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Начало")}))
      return false;
    QFile notes(folder + QStringLiteral("/заметки.txt"));
    return notes.open(QIODevice::WriteOnly) && notes.write("план\n") > 0;
  }
  // The one file a save wrote into the new `folder` under the typed `name`
  // (with the extension the sheet gives its type), once it is whole there.
  static QString writtenFile(const QString& folder, const QString& name) {
    QString found;
    const bool written = test::spinUntil([&] {
      const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
      found = files.size() == 1 && files.first().completeBaseName() == name && files.first().size() > 0
                  ? files.first().absoluteFilePath() : QString();
      return !found.isEmpty();
    });
    if (!written)
      QTest::qFail(qPrintable(QStringLiteral("no %1 written into %2: %3")
                                  .arg(name, folder, QDir(folder).entryList(QDir::Files).join(u','))),
                   __FILE__, __LINE__);
    return found;
  }
  QString savesFolder() const { return QDir::homePath() + QStringLiteral("/Сохранённое"); }
  // A new folder where the next save sheet opens (the last one saved into),
  // for the sheet to list as a row.
  QString newSaveFolder(const QString& name) {
    const QString folder = FileDialogPlaces::shared().startFolder().toLocalFile() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
  }

  // In the save sheet `dialog` just opened: the row of `folder` clicked and
  // entered, `name` typed over the proposed one, saved by the sheet's button.
  bool saveIntoTheFolderByMouse(const QString& dialog, const QString& folder, const QString& name) {
    QQuickItem* field = await(dialog + QStringLiteral("/fileNameTextField"));
    if (!field) return false;
    // The folder's row once the listing is complete (a row of a listing
    // still coming may be made again under the click).
    QQuickItem* folderRow = nullptr;
    test::spinUntil([&] {
      QQuickItem* files = find(dialog + QStringLiteral("/saveDialogFiles"));
      auto* listing = files ? files->property("model").value<QObject*>() : nullptr;
      constexpr int ready = 1;  // FolderListModel.Ready
      return listing && listing->property("status").toInt() == ready && (folderRow = labelled(folder, files)) != nullptr;
    });
    if (!folderRow) {
      QTest::qFail("the save sheet never listed the folder", __FILE__, __LINE__);
      return false;
    }
    shot(QStringLiteral("save-sheet"));
    clickAt(folderRow);
    // The row is chosen, the list has the keyboard: Return enters the folder.
    QQuickItem* row = folderRow;
    while (row && !row->property("fileIsDir").isValid()) row = row->parentItem();
    QQuickItem* files = find(dialog + QStringLiteral("/saveDialogFiles"));
    const auto listHasKeys = [&] {
      QQuickItem* focused = window->activeFocusItem();
      return files && focused && (focused == files || files->isAncestorOf(focused));
    };
    if (!row || !test::spinUntil([&] { return row->property("current").toBool() && listHasKeys(); })) {
      QTest::qFail("the folder's row was never chosen", __FILE__, __LINE__);
      return false;
    }
    key(Qt::Key_Return);
    if (!test::spinUntil([&] { return textOf(dialog + QStringLiteral("/folderPath")).endsWith(folder); })) {
      QTest::qFail("the folder was never entered", __FILE__, __LINE__);
      return false;
    }
    clickAt(field);
    key(Qt::Key_A, Qt::ControlModifier);
    type(name);
    if (!click(dialog + QStringLiteral("/saveButton"))) return false;
    return gone(dialog + QStringLiteral("/fileNameTextField"));
  }

  // The application tour, walked by «Далее»; its end opens a new chat a
  // moment later and hands the composer the keyboard, which is waited for:
  // a question typed before would go with the chat it replaces.
  void appTourWalkedByItsButtons() {
    QVERIFY(await(QStringLiteral("onboardingGuideView")));
    MainWindowController* c = controller();
    QVERIFY(c);
    auto* guide = qobject_cast<OnboardingGuide*>(find(QStringLiteral("onboardingGuideView"))->property("guide").value<QObject*>());
    QVERIFY(guide);
    bool tourFinished = false, composerHasTheKeyboard = false;
    QObject order;
    connect(guide, &OnboardingGuide::finished, &order, [&] { tourFinished = true; });
    connect(c, &MainWindowController::inputFocusRequested, &order, [&] { composerHasTheKeyboard = tourFinished; });
    walkTour();
    QVERIFY(test::spinUntil([&] { return composerHasTheKeyboard; }));
  }

 private Q_SLOTS:
  void initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    servicePort->release();
    QVERIFY2(server.listen(servicePort->port()), qPrintable(server.listenError()));
    standin::installDemoService(server);
    scripts = server.findChild<ChatStreamScripts*>();
    QVERIFY(scripts);
    scripts->setFrameInterval(5);
    qputenv(ChatService::socketURLEnvironment, server.webSocketURL(QString()).toString().toUtf8());
    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file")})
      QDesktopServices::setUrlHandler(scheme, &links, "open");
    shots = test::screenshotDir() + QStringLiteral("/walk");
    QDir(shots).removeRecursively();
    QDir().mkpath(shots);
  }
  void cleanupTestCase() {
    quitApp();
    for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"), QStringLiteral("file")})
      QDesktopServices::unsetUrlHandler(scheme);
  }

  void walk_data() {
    QTest::addColumn<QString>("passName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<int>("step");
    struct Pass {
      const char* name;
      QSize size;
      const char* theme;  // as the settings store it
    };
    const Pass passes[]{{"normal-light", QSize(1200, 800), "Светлая"},
                        {"minimum-dark", QSize(800, 600), "Темная"},
                        {"minimum-light", QSize(800, 600), "Светлая"},
                        {"normal-dark", QSize(1200, 800), "Темная"}};
    for (const Pass& p : passes)
      for (int i = 0; i < steps().size(); ++i)
        QTest::addRow("%s: %s", p.name, steps().at(i).name) << QString::fromLatin1(p.name) << p.size << QString::fromUtf8(p.theme) << i;
  }
  void walk() {
    QFETCH(QString, passName);
    QFETCH(QSize, size);
    QFETCH(QString, theme);
    QFETCH(int, step);
    if (passName != pass) {
      pass = passName;
      failedStep.clear();
      startApp(size, theme);
      if (QTest::currentTestFailed()) {
        failedStep = QStringLiteral("the start");
        return;
      }
    }
    if (!failedStep.isEmpty()) QSKIP(qPrintable(QStringLiteral("after the failed step \"%1\"").arg(failedStep)));
    const Step& s = steps().at(step);
    stepShot = QStringLiteral("%1-%2").arg(step, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(s.name).replace(QLatin1Char(' '), QLatin1Char('-')));
    (this->*s.act)();
    if (!QTest::currentTestFailed()) screenshot(stepShot);
    if (QTest::currentTestFailed()) {
      failedStep = QString::fromUtf8(s.name);
      // What the window showed when the step failed.
      const QString name = QStringLiteral("%1-failed-%2").arg(pass, failedStep).replace(QLatin1Char(' '), QLatin1Char('-'));
      test::saveScreenshot(window, shots, name);
      if (QQuickWindow* settings = settingsWindow()) test::saveScreenshot(settings, shots, name + QStringLiteral("-settings"));
    }
  }
};

const QList<WindowWalkTest::Step>& WindowWalkTest::steps() {
  static const QList<Step> table{
      {"start shows the consent", &WindowWalkTest::startShowsTheConsent},
      {"consent declined then accepted", &WindowWalkTest::consentDeclinedThenAccepted},
      {"sign in by e-mail", &WindowWalkTest::signInByEmail},
      {"app tour", &WindowWalkTest::appTourWalkedByItsButtons},
      {"dictation offer put off", &WindowWalkTest::dictationOfferPutOff},
      {"menu bar", &WindowWalkTest::menuBarMenus},
      {"answer text", &WindowWalkTest::answerText},
      {"answer thinking", &WindowWalkTest::answerThinking},
      {"answer picture", &WindowWalkTest::answerPicture},
      {"picture to edit from its menu", &WindowWalkTest::pictureToEditFromItsMenu},
      {"picture saved from its menu", &WindowWalkTest::pictureSavedFromItsMenu},
      {"picture in the viewer", &WindowWalkTest::pictureInTheViewer},
      {"answer video", &WindowWalkTest::answerVideo},
      {"answer file card", &WindowWalkTest::answerFileCard},
      {"answer artifact with its sheet", &WindowWalkTest::answerArtifactWithItsSheet},
      {"answer web search with sources", &WindowWalkTest::answerWebSearchWithSources},
      {"answer error", &WindowWalkTest::answerError},
      {"sidebar chat then new chat", &WindowWalkTest::sidebarChatThenNewChat},
      {"media grids", &WindowWalkTest::mediaGrids},
      {"media second video saved from the viewer", &WindowWalkTest::mediaSecondVideoSavedFromTheViewer},
      {"media second picture saved from the viewer", &WindowWalkTest::mediaSecondPictureSavedFromTheViewer},
      {"organization made while the media show", &WindowWalkTest::organizationMadeWhileTheMediaShow},
      {"project opened with its files", &WindowWalkTest::projectOpenedWithItsFiles},
      {"project created", &WindowWalkTest::projectCreated},
      {"agent runtime and tour", &WindowWalkTest::agentRuntimeAndTour},
      {"agent message answered", &WindowWalkTest::agentMessageAnswered},
      {"agent panel on each tab", &WindowWalkTest::agentPanelOnEachTab},
      {"agent terminal", &WindowWalkTest::agentTerminal},
      {"agent git panel", &WindowWalkTest::agentGitPanel},
      {"agent skills", &WindowWalkTest::agentSkills},
      {"settings every page", &WindowWalkTest::settingsEveryPage},
      {"settings notice covers no control", &WindowWalkTest::settingsNoticeCoversNoControl},
      {"settings tours replayed", &WindowWalkTest::settingsToursReplayed},
      {"sign out with the viewer open", &WindowWalkTest::signOutWithTheViewerOpen},
  };
  return table;
}

// The service's address is read once, while the application object is made
// (the web engine's set-up registers the sign-in's callbacks from it): the
// stand-in's port is chosen, and the addresses set, before that.
ZORVA_WEBENGINE_SANITIZER_OPTIONS
int main(int argc, char** argv) {
  test::isolateUserFolders();
  test::prepareWebEngine();
  // Videos play through FFmpeg, as in the app.
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  test::RefusingPort port;
  if (port.port() == 0) return 1;
  servicePort = &port;
  const QByteArray origin = test::pointAppAtStandIn(port.port());
  qputenv("ZORVA_AUTH_PROVIDER_URL", origin + "/providers");
  qputenv("ZORVA_GITHUB_WEB_URL", origin);
  qputenv("ZORVA_GITHUB_API_URL", origin);
  qputenv("ZORVA_FAVICON_SERVICE_URL", origin + "/favicons");
  // The agent's outside commands are the stand-in runtime's, never the machine's own.
  qputenv("PATH", (standin::agentStandInDir() + QStringLiteral("/bin:")).toUtf8() + qgetenv("PATH"));
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("zorvanet"));
  QGuiApplication::setApplicationName(QStringLiteral("zorva"));
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Zorva"));
  installQtTranslations(app);
  design::LatinEditingKeys latinEditingKeys;
  WindowWalkTest tc;
  return test::runTests(tc, argc, argv);
}
#include "tst_window_walk.moc"
