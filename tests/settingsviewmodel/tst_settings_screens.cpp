#include "AuthService.h"
#include "OrganizationsStandIn.h"
#include "StandInServer.h"
#include "api/APIClient.h"
#include "app/AppShell.h"
#include "app/AppUpdater.h"
#include "app/ReviewManager.h"
#include "chatviewmodel/ChatViewModel.h"
#include "organizations/OrganizationManager.h"
#include "platform/UserDefaults.h"
#include "settingsviewmodel/OrganizationAdmin.h"
#include "settingsviewmodel/SettingsWindowModel.h"
#include "support/QuickTestSupport.h"
#include "SettingsTypes.h"
#include "support/TestSupport.h"

#include "../chat/ChatTestSupport.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>

Q_IMPORT_QML_PLUGIN(Zorva_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_OnboardingPlugin)

using namespace zorva;

namespace {

const QString kLongName = QStringLiteral("Объединённая научно-производственная лаборатория перспективных исследований «Зорва»");
const QString kLongEmail = QStringLiteral("konstantin.konstantinopolsky.department-of-research@very-long-company-domain.example.com");

const char* kSheetHost = R"(
import QtQuick
import Zorva.Settings
Window {
    id: host
    width: 620; height: 760; visible: true
    property QtObject shell
    property QtObject chat
    property alias sheet: loader.item
    property bool models: false
    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: host.models ? modelsSheet : settingsSheet
    }
    Component { id: settingsSheet; SettingsSheet { shell: host.shell; Component.onCompleted: open() } }
    Component { id: modelsSheet; ModelsSettingsSheet { chat: host.chat; Component.onCompleted: open() } }
}
)";

const char* kWindowHost = R"(
import QtQuick
import Zorva.Settings
SettingsWindow { visible: true }
)";

QJsonObject member(const QString& id, const QString& email, const QString& role) {
  return {{"id", id}, {"email", email}, {"role", role}, {"organizationId", "org-long"}};
}

}  // namespace

class SettingsScreensTest : public QObject {
  Q_OBJECT

  standin::StandInServer server;
  standin::AuthService* accounts = nullptr;
  test::FakeClock clock;
  std::unique_ptr<ReviewManager> reviews;
  std::unique_ptr<AppUpdater> updater;
  std::unique_ptr<AppShell> shell;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  const QString shots = (test::screenshotDir() + QStringLiteral("/settings"));

  SettingsWindowModel* settings() const { return window->property("settings").value<SettingsWindowModel*>(); }

  void openWindow() {
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(static_cast<QObject*>(shell.get()))}});
    engine->loadData(kWindowHost);
    QVERIFY(!engine->rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    QVERIFY(test::spinUntil([&] { return window->isActive(); }));
    QVERIFY(test::spinUntil([&] { return settings()->hasActiveOrganization(); }));
  }

  // Saves what the window shows, which must keep every text within its
  // sides. `shown` are texts the screen shows (its long names among them), so
  // a walk that never reached them, over a screen that did not come up or past
  // the texts it holds, cannot pass for one that found every text inside.
  void shoot(const QString& name, const QStringList& shown) {
    QVERIFY(test::saveSettledScreenshot(window, shots, name));
    const TextWalk texts = walkShownTexts();
    for (const QString& text : shown)
      QVERIFY2(texts.seen.contains(text), qPrintable(name + QStringLiteral(": never walked \"") + text + QLatin1Char('"')));
    QVERIFY2(texts.past.isEmpty(), qPrintable(name + QStringLiteral(": ") + texts.past.join(QStringLiteral("; "))));
  }

  QQuickItem* item(const QString& name) { return test::findInWindow(window, name); }

  // The shown texts: every one the walk looked at, and those whose drawn line
  // reaches past the window's left or right edge (a long name that neither
  // wraps nor elides, a row too wide).
  struct TextWalk {
    QStringList seen;
    QStringList past;
  };
  TextWalk walkShownTexts() const {
    TextWalk out;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible() || qFuzzyIsNull(item->opacity())) return;
      const QString text = item->inherits("QQuickText") ? item->property("text").toString() : QString();
      if (!text.isEmpty()) {
        out.seen << text;
        const qreal drawn = std::max(item->width(), item->property("contentWidth").toReal());
        const QRectF place = item->mapRectToScene(QRectF(0, 0, drawn, item->height()));
        if (place.left() < -0.5 || place.right() > window->width() + 0.5)
          out.past << QStringLiteral("%1 (%2…%3)").arg(text.left(40)).arg(place.left()).arg(place.right());
      }
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    // From the window's root: sheets and menus live beside the content.
    QQuickItem* content = window->contentItem();
    walk(content->parentItem() ? content->parentItem() : content);
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    QVERIFY(server.listen());
    qputenv("ZORVA_API_BASE_URL", server.apiBaseURL().toUtf8());
  }

  void init() {
    // A script error in a page is a fault of the page.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("TypeError|ReferenceError|is not a function|Cannot assign")));
    server.clearRoutes();
    accounts = &standin::installAuthService(server);
    standin::installOrganizationsService(server, *accounts);
    QJsonObject user = standin::AuthService::demoUser(kLongEmail);
    QJsonArray team{member("m-me", kLongEmail, "OWNER")};
    const QStringList roles{"ADMIN", "MEMBER", "INVITED", "DELETED"};
    for (int i = 0; i < 12; ++i)
      team.append(member(QStringLiteral("m-%1").arg(i), QStringLiteral("person%1@zorva.ru").arg(i), roles.at(i % 4)));
    user.insert("organizationMembers",
                QJsonArray{standin::OrganizationsStandIn::membership("org-long", kLongName, "OWNER", kLongEmail, team),
                           standin::OrganizationsStandIn::membership("org-2", "Второй отдел", "MEMBER", kLongEmail, {})});
    OrganizationManager::shared().reset();
    OrganizationManager::shared().switchToOrganization("org-long");
    APIClient::shared().setAuthToken(accounts->openSession(user));
    // Stored before the shell reads it: an earlier case's writes are still
    // on their way to the keyring otherwise.
    test::wait(APIClient::shared().tokenStoreIdle());
    reviews = std::make_unique<ReviewManager>(UserDefaults::standard(), QStringLiteral("1.0.0"), clock);
    updater = std::make_unique<AppUpdater>(AppUpdater::Config{}, clock);
    AppShell::Dependencies d;
    d.auth.disconnectChat = [] {};
    d.reviews = reviews.get();
    d.clock = &clock;
    d.updater = updater.get();
    d.websiteURL = QStringLiteral("https://zorva.example");
    shell = std::make_unique<AppShell>(std::move(d));
    QVERIFY(test::spinUntil([&] { return shell->auth()->hasUser(); }));
  }

  void cleanup() {
    engine.reset();
    window = nullptr;
    // What the case's screens asked of the service reaches it while the
    // case's session is still known there (a refusal after the next case's
    // service is in place would sign that case out): a request sent last
    // goes out after all of them.
    if (shell) test::wait(shell->auth()->refreshUserData());
    shell.reset();
    OrganizationManager::shared().reset();
  }

  // Every page and sheet in both themes, at the window's minimum size too,
  // with a long organization name (the sidebar's header on every page) and a
  // long e-mail.
  void screenshots() {
    // Each page with a text of its own (the agent's and dictation's pages are
    // other modules' views, not part of this program: only the sidebar and the
    // title show there).
    const QList<std::pair<QString, QStringList>> pages{
        {"general", {"Пройти обучение по приложению"}},
        {"appearance", {"Размер текста"}},
        {"account", {kLongEmail}},
        {"about", {"Проверить обновления…"}},
        {"agent", {}},
        {"dictation", {}},
        {"orgSettings", {"Удаление организации"}},
        {"orgMembers", {kLongEmail, "person0@zorva.ru"}}};
    const QString header = kLongName.toUpper();
    for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
      shell->theme()->setTheme(theme == "dark" ? AppTheme::dark : AppTheme::light);
      openWindow();
      for (const QSize& size : {QSize(860, 620), QSize(720, 520)}) {
        window->resize(size);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(size));
        const QString suffix = theme + (size.width() == 720 ? QStringLiteral("-min") : QString());
        for (const auto& [page, texts] : pages) {
          settings()->selectSection(page);
          shoot(page + QLatin1Char('-') + suffix, QStringList{header} + texts);
        }
      }
      settings()->selectSection("account");
      settings()->admin()->setShowCreateOrgSheet(true);
      shoot("create-org-sheet-" + theme, {header, "Новая организация", "Название организации"});
      settings()->admin()->setShowCreateOrgSheet(false);
      settings()->selectSection("orgMembers");
      settings()->admin()->setInviteEmails("a@zorva.ru, b@zorva.ru\nnot-an-address");
      settings()->admin()->setShowInviteSheet(true);
      shoot("invite-sheet-" + theme, {header, "Пригласить участников", "Найдено адресов: 2"});
      settings()->admin()->setShowInviteSheet(false);
      settings()->requestRemoveMember("m-1");
      shoot("remove-member-alert-" + theme, {header, "Удалить участника?"});
      settings()->cancelRemoveMember();
      engine.reset();
    }
  }

  // Arrows move through the pages while the sidebar has the focus; Tab goes
  // into the page and rings what it reaches.
  void keyboard() {
    openWindow();
    QCOMPARE(window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(), QStringLiteral("settingsSidebar"));
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(settings()->selection(), QStringLiteral("appearance"));
    QTest::keyClick(window, Qt::Key_Up);
    QTest::keyClick(window, Qt::Key_Up);
    QCOMPARE(settings()->selection(), QStringLiteral("general"));
    for (int i = 0; i < 7; ++i) QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(settings()->selection(), QStringLiteral("orgMembers"));
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(settings()->selection(), QStringLiteral("orgMembers"));
    for (int i = 0; i < 7; ++i) QTest::keyClick(window, Qt::Key_Up);
    QCOMPARE(settings()->selection(), QStringLiteral("general"));
    // A click on a row shows its page.
    test::click(item("sidebar_about"));
    QCOMPARE(settings()->selection(), QStringLiteral("about"));
    settings()->selectSection("general");
    item("settingsSidebar")->forceActiveFocus(Qt::TabFocusReason);
    QCOMPARE(test::tabWalk(window, 3),
             (QStringList{"replayAppTourButton", "replayAgentTourButton", "clearCacheButton"}));
    // Return on "Очистить кеш" asks; the focus sits on "Отмена", so Return cancels.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(settings()->showClearCacheConfirmation());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !settings()->showClearCacheConfirmation(); }));
    QVERIFY(window->isVisible());

    // The create sheet: typed name, Return creates, the sheet closes.
    settings()->selectSection("account");
    settings()->admin()->setShowCreateOrgSheet(true);
    QVERIFY(test::spinUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "newOrgNameField"; }));
    test::typeText(window, QStringLiteral("Lab"));
    QCOMPARE(settings()->admin()->newOrgName(), QStringLiteral("Lab"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return !settings()->admin()->showCreateOrgSheet(); }));
    QCOMPARE(settings()->activeOrgName(), QStringLiteral("Lab"));
    // Escape closes a sheet, not the window.
    settings()->admin()->setShowCreateOrgSheet(true);
    QVERIFY(test::spinUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "newOrgNameField"; }));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !settings()->admin()->showCreateOrgSheet(); }));
    QVERIFY(window->isVisible());

    // Escape in the name field restores the stored name and keeps the window.
    settings()->selectSection("orgSettings");
    QQuickItem* field = item("orgNameField");
    QVERIFY(field);
    field->forceActiveFocus(Qt::TabFocusReason);
    test::typeText(window, QStringLiteral("xyz"));
    QCOMPARE(settings()->editingOrgName(), QStringLiteral("Labxyz"));
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(settings()->editingOrgName(), QStringLiteral("Lab"));
    QVERIFY(window->isVisible());
  }

  void tabThroughPages_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("stops");
    QTest::newRow("general") << "general" << 3;
    QTest::newRow("appearance: cards and slider") << "appearance" << 4;
    QTest::newRow("account: three accounts, create, sign out") << "account" << 5;
    QTest::newRow("about: no update check to start") << "about" << 2;
    QTest::newRow("organization settings: nothing to save") << "orgSettings" << 2;
    QTest::newRow("members") << "orgMembers" << 4;
  }
  // From the sidebar, Tab reaches every control of the page in reading order,
  // each showing that it has the focus.
  // "Пройти обучение…" shows the tour over the settings window; Escape is the
  // tour's close, not the window's, and the tour's end stores it as seen.
  void replayedTourOverTheWindow() {
    openWindow();
    settings()->selectSection("general");
    UserDefaults::standard().set(SettingsWindowModel::hasSeenAppOnboardingKey, true);
    test::click(item("replayAppTourButton"));
    QCOMPARE(UserDefaults::standard().boolean(SettingsWindowModel::hasSeenAppOnboardingKey), std::optional(false));
    QQuickItem* loader = item("tourSheet");
    QVERIFY(loader);
    auto sheet = [&] { return loader->property("item").value<QObject*>(); };
    QVERIFY(test::spinUntil([&] { return sheet() && sheet()->property("opened").toBool(); }));
    QCOMPARE(sheet()->property("kind").toString(), QStringLiteral("app"));
    shoot(QStringLiteral("settings-tour-replay"), {"Рабочее место для мыслей, файлов и задач"});
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !settings()->showingAppOnboarding(); }));
    QVERIFY(window->isVisible());
    QVERIFY(test::spinUntil([&] { return !sheet(); }));
    QCOMPARE(UserDefaults::standard().boolean(SettingsWindowModel::hasSeenAppOnboardingKey), std::optional(true));
    // With the tour gone, Escape closes the window again.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !window->isVisible(); }));
  }

  // The tour replayed over the settings window fits it at the window's
  // default and minimum sizes: its picture, its close button and its bottom
  // bar are whole inside the window.
  void tourFitsTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize(860, 620);
    QTest::newRow("minimum") << QSize(720, 520);
  }
  void tourFitsTheWindow() {
    QFETCH(QSize, size);
    openWindow();
    window->resize(size);
    QVERIFY(test::spinUntil([&] { return window->contentItem()->size() == QSizeF(size); }));
    settings()->selectSection("general");
    test::click(item("replayAppTourButton"));
    QQuickItem* loader = item("tourSheet");
    QVERIFY(loader);
    QVERIFY(test::spinUntil([&] {
      auto* sheet = loader->property("item").value<QObject*>();
      return sheet && sheet->property("opened").toBool();
    }));
    const QRectF room(QPointF(0, 0), QSizeF(size));
    const auto placeOf = [](QQuickItem* part) { return part->mapRectToScene(QRectF(0, 0, part->width(), part->height())); };
    for (const char* name : {"closeButton", "skipButton", "primaryButton", "onboardingVisual", "stepTitle"}) {
      QQuickItem* part = item(QString::fromLatin1(name));
      QVERIFY2(part, name);
      const auto where = [&] {
        QString text;
        QDebug(&text) << name << placeOf(part);
        return text;
      };
      QTRY_VERIFY2(room.contains(placeOf(part)), qPrintable(where()));
    }
    shoot(QStringLiteral("settings-tour-") + QString::fromLatin1(QTest::currentDataTag()), {"Рабочее место для мыслей, файлов и задач"});
  }

  void tabThroughPages() {
    QFETCH(QString, page);
    QFETCH(int, stops);
    openWindow();
    settings()->selectSection(page);
    item("settingsSidebar")->forceActiveFocus(Qt::TabFocusReason);
    QSet<QQuickItem*> seen;
    for (int i = 0; i < stops; ++i) {
      QTest::keyClick(window, Qt::Key_Tab);
      QQuickItem* focused = window->activeFocusItem();
      QVERIFY2(focused, qPrintable(QStringLiteral("stop %1").arg(i)));
      QVERIFY2(focused->objectName() != "settingsSidebar", qPrintable(QStringLiteral("back at the sidebar after %1").arg(i)));
      // Fields show the focus by their bezel; everything else by its ring.
      if (!focused->inherits("QQuickTextInput") && !focused->inherits("QQuickTextEdit"))
        QVERIFY2(focused->property("visualFocus").toBool(), focused->metaObject()->className());
      seen.insert(focused);
    }
    QCOMPARE(seen.size(), stops);
  }

  // The member menu: one menu, filled for the row it comes up on; "Удалить"
  // there asks first.
  void memberMenu() {
    openWindow();
    settings()->selectSection("orgMembers");
    QQuickItem* button = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* i) {
      if (!button && i->objectName() == "memberMenuButton" && i->isVisible()) button = i;
      for (QQuickItem* child : i->childItems()) find(child);
    };
    QVERIFY(test::spinUntil([&] {
      find(window->contentItem());
      return button != nullptr;
    }));
    button->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    QObject* menu = nullptr;
    QVERIFY(test::spinUntil([&] {
      menu = window->findChild<QObject*>("memberMenu");
      return menu && menu->property("opened").toBool();
    }));
    QCOMPARE(menu->property("memberId").toString(), QStringLiteral("m-0"));
    // Whole inside the window, whose right edge the button's row ends at,
    // with room for its border and shadow (3 points round it).
    auto* menuFrame = menu->property("background").value<QQuickItem*>();
    QVERIFY(menuFrame);
    const QRectF menuPlace =
        menuFrame->mapRectToScene(QRectF(0, 0, menuFrame->width(), menuFrame->height())).adjusted(-3, -3, 3, 3);
    QTRY_VERIFY2(QRectF(QPointF(0, 0), window->size()).contains(menuPlace),
                 qPrintable(QStringLiteral("%1,%2 %3×%4").arg(menuPlace.x()).arg(menuPlace.y()).arg(menuPlace.width()).arg(menuPlace.height())));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !menu->property("opened").toBool(); }));
    QVERIFY(window->isVisible());
  }

  // Sending takes the keyboard's button away while the request runs: the
  // keyboard stays in the sheet, so Escape after the answer closes the sheet
  // alone, as it does before sending, and the focus goes back to the page.
  void escapeAfterInvitesClosesOnlyTheSheet() {
    openWindow();
    settings()->selectSection("orgMembers");
    QQuickItem* inviteButton = nullptr;
    QVERIFY(test::spinUntil([&] { return (inviteButton = item("inviteButton")) && inviteButton->isVisible(); }));
    inviteButton->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    OrganizationAdmin* admin = settings()->admin();
    QVERIFY(test::spinUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "inviteEmailsEditor"; }));
    test::typeText(window, QStringLiteral("new@zorva.ru"));
    test::click(item("sendInvitesButton"));
    QVERIFY(test::spinUntil([&] { return admin->orgActionMessageText() == QStringLiteral("Приглашения отправлены (1)"); }));
    QVERIFY(test::spinUntil([&] { return !admin->isInviting(); }));
    QVERIFY(test::spinUntil([&] {
      for (QQuickItem* p = window->activeFocusItem(); p; p = p->parentItem())
        if (p->inherits("QQuickOverlay")) return true;
      return false;
    }));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !admin->showInviteSheet(); }));
    QVERIFY(test::spinUntil([&] { return window->activeFocusItem() == inviteButton; }));
    QVERIFY(window->isVisible());

    // Left open, the sheet goes by itself 2 s after the invitation went out,
    // and hands the keyboard back as a close by hand does.
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(test::spinUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "inviteEmailsEditor"; }));
    test::typeText(window, QStringLiteral("other@zorva.ru"));
    test::click(item("sendInvitesButton"));
    QVERIFY(test::spinUntil([&] { return admin->orgActionMessageText() == QStringLiteral("Приглашения отправлены (1)") && !admin->isInviting(); }));
    QVERIFY(admin->showInviteSheet());
    clock.advance(2.1);
    QVERIFY(test::spinUntil([&] { return !admin->showInviteSheet() && !window->findChild<QObject*>("inviteMembersSheet"); }));
    QVERIFY(test::spinUntil([&] { return window->activeFocusItem() == inviteButton; }));
    QVERIFY(window->isVisible());
  }

  // The settings sheet (with its account page) and the models list, light and dark.
  void sheets() {
    ChatViewModel chat;
    for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
      shell->theme()->setTheme(theme == "dark" ? AppTheme::dark : AppTheme::light);
      engine = std::make_unique<QQmlApplicationEngine>();
      engine->addImportPath(QStringLiteral("qrc:/"));
      engine->setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(static_cast<QObject*>(shell.get()))},
                                    {QStringLiteral("chat"), QVariant::fromValue(static_cast<QObject*>(&chat))}});
      engine->loadData(kSheetHost);
      QVERIFY(!engine->rootObjects().isEmpty());
      window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
      QVERIFY(QTest::qWaitForWindowExposed(window));
      QObject* sheet = window->property("sheet").value<QObject*>();
      QVERIFY(sheet);
      QVERIFY(test::spinUntil([&] { return sheet->property("opened").toBool(); }));
      shoot("settings-sheet-" + theme, {kLongName, kLongEmail, "Тема"});
      sheet->setProperty("showingAccount", true);
      shoot("settings-sheet-account-" + theme, {kLongName, "Удалить аккаунт"});
      window->setProperty("models", true);
      QVERIFY(test::spinUntil([&] {
        QObject* models = window->property("sheet").value<QObject*>();
        return models && models->property("opened").toBool();
      }));
      shoot("models-sheet-" + theme, {"Нейросети", "Включите нейросети, которые хотите использовать."});
      engine.reset();
    }
  }

  // After a sign-out every visible window that could be a main window closes,
  // but the main window; overlays, tool windows and hidden ones are left alone.
  void windowsClosedAfterLogout() {
    QQuickWindow main;
    QWindow other, hidden, tool;
    tool.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    for (QWindow* w : std::initializer_list<QWindow*>{&main, &other, &tool}) w->show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QCOMPARE(settingsviews::Settings::closeWindowsExcept(&main), 1);
    QVERIFY(main.isVisible() && !other.isVisible() && tool.isVisible() && !hidden.isVisible());

    // Through the window: "Выйти" in the account page, then 0.3 s.
    openWindow();
    main.show();
    settings()->selectSection("account");
    window->setProperty("mainWindow", QVariant::fromValue(&main));
    settings()->confirmLogout();
    QVERIFY(!shell->auth()->hasUser());
    QVERIFY(window->isVisible());
    QVERIFY(test::spinUntil([&] { return !window->isVisible(); }));
    QVERIFY(main.isVisible());
  }

  // What service data the pages show is drawn as plain text.
  void serviceTextIsPlain() {
    QJsonObject user = standin::AuthService::demoUser(QStringLiteral("<b>x</b>@zorva.ru"));
    user.insert("organizationMembers",
                QJsonArray{standin::OrganizationsStandIn::membership("org-long", "<img src=x>Org", "OWNER", "a@b.ru", {})});
    APIClient::shared().setAuthToken(accounts->openSession(user));
    test::wait(shell->auth()->refreshUserData());
    openWindow();
    settings()->selectSection("account");
    // The section's texts are built (the address among them).
    const std::function<bool(QQuickItem*)> shows = [&](QQuickItem* i) {
      if (i->isVisible() && i->inherits("QQuickText") && i->property("text").toString().contains(QStringLiteral("<b>x</b>")))
        return true;
      for (QQuickItem* child : i->childItems())
        if (shows(child)) return true;
      return false;
    };
    QVERIFY(test::spinUntil([&] { return shows(window->contentItem()); }));
    int checked = 0;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* i) {
      if (i->isVisible() && i->inherits("QQuickText") && i->property("text").toString().contains(QLatin1Char('<'))) {
        QCOMPARE(i->property("textFormat").toInt(), int(Qt::PlainText));
        ++checked;
      }
      for (QQuickItem* child : i->childItems()) visit(child);
    };
    visit(window->contentItem());
    QVERIFY2(checked >= 2, qPrintable(QString::number(checked)));
  }
};

ZORVA_QUICK_TEST_MAIN(SettingsScreensTest)
#include "tst_settings_screens.moc"
