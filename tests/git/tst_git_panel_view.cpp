// The git panel and the GitHub sign-in sheet as a person uses them: the
// panel over a fixture repository in a window, by mouse and keyboard, its
// error alert, the sheet against the GitHub stand-in step by step, the
// account section following sign-in and disconnect, and screenshots in light
// and dark and at the smallest sizes (build/screenshots).
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "GitHubTestSupport.h"
#include "GitTestSupport.h"
#include "chat/ChatTestSupport.h"
#include "git/GitHubAuthService.h"
#include "gitui/GitPanelViewModel.h"
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"
#include "support/TestSupport.h"

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

using namespace zorva;
using namespace zorva::test;
using zorva::standin::GitHubStandIn;
using zorva::standin::StandInServer;

namespace {

// The window as the agent's side panel holds it: the panel at the right.
const char* const hostQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Ui
import Zorva.Git
Window {
    id: window
    property string folder
    property int count: 0
    property GitHubAuthService account
    property real panelWidth: 360
    width: 1200
    height: 800
    visible: true
    color: ZorvaColor.background
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: panel.left
        color: ZorvaColor.surface
    }
    GitPanel {
        id: panel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Math.min(window.panelWidth, window.width)
        workingDirectory: window.folder
        toolCallCount: window.count
        github: window.account
    }
}
)";

}  // namespace

class TestGitPanelView : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<GitSandbox> sandbox;
  std::unique_ptr<StandInServer> server;
  std::unique_ptr<GitHubStandIn> github;
  std::unique_ptr<GitHubAuthService> auth;
  std::shared_ptr<MemorySecrets> secrets;
  FakeClock clock;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;
  QString loadError;  // why the last panel did not come up
  QString repo;

  GitPanelViewModel* vm() {
    QQuickItem* panel = findItem(window->contentItem(), QStringLiteral("gitPanel"));
    return panel ? panel->property("viewModel").value<GitPanelViewModel*>() : nullptr;
  }
  QQuickItem* item(const QString& name) { return findInWindow(window, name); }
  QObject* popup(const QString& name) { return window->findChild<QObject*>(name); }
  bool isOpen(const QString& name) { return popup(name) && popup(name)->property("opened").toBool(); }
  QQuickItem* inPopup(const QString& popupName, const QString& name) {
    QObject* p = popup(popupName);
    QQuickItem* content = p ? p->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? findItem(content, name) : nullptr;
  }
  QString focusName() {
    QQuickItem* focused = window->activeFocusItem();
    while (focused && focused->objectName().isEmpty()) focused = focused->parentItem();
    return focused ? focused->objectName() : QString();
  }
  bool tabTo(const QString& name, int limit = 40) {
    for (int i = 0; i < limit && focusName() != name; ++i) QTest::keyClick(window, Qt::Key_Tab);
    return focusName() == name;
  }
  void settle() {
    QVERIFY(spinUntil([&] { return vm() && vm()->service() && !vm()->service()->isRefreshing(); }, 20000));
    // What the refresh changed is shown: the rows it queued made and laid out.
    deliverQueued();
    polishWindow(window);
  }
  void screenshot(const QString& name) {
    QVERIFY(saveSettledScreenshot(window, test::screenshotDir(), name));
  }

  // A repository with a bit of everything: a GitHub remote, branches, a few
  // commits, staged, unstaged, untracked and renamed files.
  QString fixtureRepository() {
    const QString path = sandbox->folder(QStringLiteral("zorva-site"));
    auto git = [&](QStringList args) { return GitSandbox::git(path, args); };
    git({QStringLiteral("init"), QStringLiteral("-q")});
    const QStringList subjects{QStringLiteral("feat(site): первая страница"), QStringLiteral("fix: шрифты в заголовке"),
                               QStringLiteral("docs: README"), QStringLiteral("refactor(ui): кнопки на сетке")};
    for (int i = 0; i < subjects.size(); ++i) {
      GitSandbox::write(path + QStringLiteral("/src/page%1.tsx").arg(i), "export {}\n");
      GitSandbox::write(path + QStringLiteral("/README.md"), QByteArray("# site ") + QByteArray::number(i) + "\n");
      git({QStringLiteral("add"), QStringLiteral(".")});
      git({QStringLiteral("commit"), QStringLiteral("-qm"), subjects[i]});
    }
    git({QStringLiteral("branch"), QStringLiteral("feature/search")});
    git({QStringLiteral("branch"), QStringLiteral("design/новые-цвета")});
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
         QStringLiteral("git@github.com:anna/zorva-site.git")});
    GitSandbox::write(path + QStringLiteral("/README.md"), "# Сайт студии\n");
    GitSandbox::write(path + QStringLiteral("/src/styles/theme.scss"), "a {}\n");
    git({QStringLiteral("add"), QStringLiteral("src/styles/theme.scss")});
    git({QStringLiteral("mv"), QStringLiteral("src/page0.tsx"), QStringLiteral("src/home.tsx")});
    GitSandbox::write(path + QStringLiteral("/assets/logo.svg"), "<svg/>\n");
    GitSandbox::write(path + QStringLiteral("/config.json"), "{}\n");
    return path;
  }

  // The panel's window, shown with the keyboard and its first refresh done;
  // false when it did not come up (why in loadError).
  [[nodiscard]] bool openPanel(const QString& folder, QSize size = QSize(1200, 800), double panelWidth = 360) {
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("folder"), folder},
                                  {QStringLiteral("account"), QVariant::fromValue(auth.get())},
                                  {QStringLiteral("panelWidth"), panelWidth}});
    window = loadWindow(*engine, hostQml, &loadError);
    if (!window) return false;
    window->resize(size);
    loadError = QStringLiteral("the window never came up");
    if (!QTest::qWaitForWindowExposed(window)) return false;
    window->requestActivate();
    if (!spinUntil([&] { return window->isActive(); })) return false;
    loadError = QStringLiteral("the panel's first refresh never ended");
    settle();
    return !QTest::currentTestFailed();
  }

  void makeAccount() {
    server = std::make_unique<StandInServer>();
    QVERIFY(server->listen());
    github = std::make_unique<GitHubStandIn>(*server, *server);
    github->users.insert(QStringLiteral("gho_token1"), QJsonObject{{QStringLiteral("login"), QStringLiteral("anna")},
                                                                   {QStringLiteral("avatar_url"), QString()}});
    secrets = std::make_shared<MemorySecrets>();
    auth = standInAccount(*server, secrets, clock);
  }

 private Q_SLOTS:
  void init() {
    sandbox = std::make_unique<GitSandbox>();
    makeAccount();
    repo = fixtureRepository();
  }
  void cleanup() {
    if (engine) {
      // Sheets close before their window goes.
      engine.reset();
      window = nullptr;
    }
    auth.reset();
    github.reset();
    server.reset();
    sandbox.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void showsTheRepositoryAndFollowsTheAgent() {
    QVERIFY2(openPanel(repo), qPrintable(loadError));
    QCOMPARE(item(QStringLiteral("branchName"))->property("text").toString(), QStringLiteral("main"));
    QVERIFY(item(QStringLiteral("hostButton"))->isVisible());
    QVERIFY(item(QStringLiteral("row:commitBox")));
    QVERIFY(item(QStringLiteral("row:file:src/home.tsx")));
    QVERIFY(item(QStringLiteral("row:file:config.json")));
    QVERIFY(!item(QStringLiteral("gitInitView"))->isVisible());

    // The agent finished a tool call that changed the folder: the panel follows.
    GitSandbox::write(repo + QStringLiteral("/agent.md"), "written by the agent\n");
    window->setProperty("count", 1);
    QVERIFY(vm()->service()->isRefreshing());
    settle();
    QVERIFY(spinUntil([&] { return item(QStringLiteral("row:file:agent.md")) != nullptr; }));

    // The agent moved to a folder that is no repository: the init view.
    const QString plain = sandbox->folder(QStringLiteral("пустая папка"));
    window->setProperty("folder", plain);
    settle();
    QVERIFY(item(QStringLiteral("gitInitView"))->isVisible());
    // Centred in the whole panel, not in a column as narrow as its button.
    QCOMPARE(item(QStringLiteral("gitInitView"))->width(), item(QStringLiteral("gitInitView"))->parentItem()->width());
    QCOMPARE(item(QStringLiteral("initFolderName"))->property("text").toString(), QStringLiteral("пустая папка"));
    click(item(QStringLiteral("initRepoButton")));
    QVERIFY(spinUntil([&] { return vm()->isRepo(); }, 10000));
    settle();
    QVERIFY(!item(QStringLiteral("gitInitView"))->isVisible());
    QVERIFY(item(QStringLiteral("row:graph:empty")));

    // A session without a folder of its own works in the home folder: the
    // panel says so and offers nothing to make of it.
    window->setProperty("folder", sandbox->home());
    settle();
    QVERIFY(spinUntil([&] { return item(QStringLiteral("gitInitView"))->isVisible(); }));
    QVERIFY(!item(QStringLiteral("initRepoButton"))->isVisible());
    QCOMPARE(item(QStringLiteral("notRepoText"))->property("text").toString(), vm()->notRepoText());
    screenshot(QStringLiteral("git-panel-home"));
  }

  void keyboardWalksThePanel() {
    QVERIFY2(openPanel(repo), qPrintable(loadError));
    window->contentItem()->forceActiveFocus();
    // The header's buttons first, then the commit box, then the rows.
    QVERIFY(tabTo(QStringLiteral("pullButton")));
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
    // A click anywhere in the message box puts the caret there.
    QQuickItem* field = item(QStringLiteral("commitMessageField"));
    QTest::mouseClick(window, Qt::LeftButton, {},
                      field->mapToScene(QPointF(field->width() - 12, field->height() / 2)).toPoint());
    QVERIFY(field->hasActiveFocus());
    window->contentItem()->forceActiveFocus();
    QVERIFY(tabTo(QStringLiteral("commitMessageField")));
    typeText(window, QStringLiteral("feat: поиск"));
    QCOMPARE(vm()->commitMessage(), QStringLiteral("feat: поиск"));
    QVERIFY(tabTo(QStringLiteral("commitButton")));
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());

    // Return on the changes header closes the section.
    QVERIFY(tabTo(QStringLiteral("changesHeader")));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(!vm()->sections().changesExpanded);
    QTest::keyClick(window, Qt::Key_Space);
    QVERIFY(vm()->sections().changesExpanded);

    // Space on a file row stages it.
    QVERIFY(tabTo(QStringLiteral("row:file:config.json")) || tabTo(QString()));
    QVERIFY(spinUntil([&] { return item(QStringLiteral("row:file:config.json")) != nullptr; }));
    QQuickItem* configRow = item(QStringLiteral("row:file:config.json"));
    QQuickItem* rowButton = configRow->childItems().isEmpty() ? nullptr : configRow->childItems().first();
    QVERIFY(rowButton);
    rowButton->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(rowButton->property("visualFocus").toBool());
    QVERIFY(findItem(rowButton, QStringLiteral("stageButton"))->isVisible());
    QTest::keyClick(window, Qt::Key_Space);
    settle();
    QVERIFY(spinUntil([&] { return vm()->rows()->find(QStringLiteral("file:config.json"))->staged; }));

    // The branches by keyboard: open, the "plus", type a name, Return.
    QQuickItem* branches = item(QStringLiteral("branchesHeader"));
    QVERIFY(branches);
    branches->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(vm()->sections().branchesExpanded);
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("branchesHeaderButton"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return focusName() == QLatin1String("newBranchField"); }));
    typeText(window, QStringLiteral("feature/keys"));
    QTest::keyClick(window, Qt::Key_Return);
    settle();
    QVERIFY(spinUntil([&] { return vm()->branchText() == QLatin1String("feature/keys"); }, 10000));
    QVERIFY(!vm()->showNewBranchInput());
  }

  void errorAlertByKeyboard() {
    // No remote at all, so nothing goes out to the network.
    GitSandbox::git(repo, {QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
    QVERIFY2(openPanel(repo), qPrintable(loadError));
    // No upstream: git refuses the pull and the alert says why.
    click(item(QStringLiteral("pullButton")));
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitErrorAlert")); }, 10000));
    QVERIFY(!inPopup(QStringLiteral("gitErrorAlert"), QStringLiteral("alertMessage"))
                 ->property("text")
                 .toString()
                 .isEmpty());
    QCOMPARE(focusName(), QStringLiteral("alertActionButton"));
    screenshot(QStringLiteral("git-panel-error-alert"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return !isOpen(QStringLiteral("gitErrorAlert")); }));
    QVERIFY(!vm()->hasError());

    // Escape dismisses it as well; the next error shows again.
    click(item(QStringLiteral("pushButton")));
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitErrorAlert")); }, 10000));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !isOpen(QStringLiteral("gitErrorAlert")); }));
    QVERIFY(!vm()->hasError());
  }

  void signInSheetStepByStep() {
    QVERIFY2(openPanel(repo), qPrintable(loadError));
    QVERIFY(spinUntil([&] { return item(QStringLiteral("row:github")) != nullptr; }));
    QVERIFY(item(QStringLiteral("connectGitHubButton"))->isVisible());
    click(item(QStringLiteral("connectGitHubButton")));
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitHubAuthSheet")); }));
    auto shown = [&](const char* name) {
      QQuickItem* view = inPopup(QStringLiteral("gitHubAuthSheet"), QString::fromLatin1(name));
      return view && view->isVisible();
    };
    QVERIFY(shown("initialView"));
    QCOMPARE(focusName(), QStringLiteral("startButton"));
    screenshot(QStringLiteral("github-sheet-start"));

    // Return starts: the waiting items, then the code.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(shown("waitingView") || shown("codeView"));
    QVERIFY(spinUntil([&] { return shown("codeView"); }, 10000));
    QCOMPARE(inPopup(QStringLiteral("gitHubAuthSheet"), QStringLiteral("userCode"))->property("text").toString(),
             QStringLiteral("WDJB-MJHT"));
    QQuickItem* feedback = inPopup(QStringLiteral("gitHubAuthSheet"), QStringLiteral("copyFeedback"));
    QCOMPARE(feedback->property("text").toString(), QStringLiteral("Нажмите чтобы скопировать"));
    QCOMPARE(focusName(), QStringLiteral("codeBox"));
    // Worked by keyboard, the step's button shows where the keyboard is.
    QVERIFY(window->activeFocusItem()->property("visualFocus").toBool());
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(feedback->property("text").toString(), QStringLiteral("Скопировано"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("WDJB-MJHT"));
    screenshot(QStringLiteral("github-sheet-code"));
    clock.advance(2);
    QVERIFY(spinUntil([&] { return feedback->property("text").toString() == QStringLiteral("Нажмите чтобы скопировать"); }));

    // GitHub says yes: success, the account row behind, and the sheet closes by itself.
    github->tokenReplies << GitHubStandIn::accessToken(QStringLiteral("gho_token1"));
    QVERIFY(spinUntil([&] { return !clock.pendingDelays().isEmpty(); }));
    clock.advance(5);
    QVERIFY(spinUntil([&] { return shown("successView"); }, 10000));
    QCOMPARE(inPopup(QStringLiteral("gitHubAuthSheet"), QStringLiteral("successLogin"))->property("text").toString(),
             QStringLiteral("@anna"));
    QVERIFY(item(QStringLiteral("githubAccountRow"))->isVisible());
    QCOMPARE(item(QStringLiteral("githubLogin"))->property("text").toString(), QStringLiteral("anna"));
    QVERIFY(isOpen(QStringLiteral("gitHubAuthSheet")));
    clock.advance(1.5);
    QVERIFY(spinUntil([&] { return !isOpen(QStringLiteral("gitHubAuthSheet")); }));
    // The closed sheet goes as it would on the way back to the event loop,
    // which a test function never reaches.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!vm()->showingGitHubAuth());

    // Opened again while signed in (here before the panel took the keyboard
    // back from the first) it shows success, keeps the keyboard and stays
    // past the pause that closed it above.
    vm()->connectGitHub();
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitHubAuthSheet")); }));
    QVERIFY(shown("successView"));
    clock.advance(2);
    QCoreApplication::processEvents();
    QVERIFY(isOpen(QStringLiteral("gitHubAuthSheet")));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !isOpen(QStringLiteral("gitHubAuthSheet")); }));

    // Disconnect: the connect button is back at once.
    click(item(QStringLiteral("disconnectGitHubButton")));
    QVERIFY(spinUntil([&] { return item(QStringLiteral("connectGitHubButton"))->isVisible(); }));
    QVERIFY(!item(QStringLiteral("githubAccountRow"))->isVisible());
  }

  void signInFailureAndRetry() {
    github->tokenReplies << GitHubStandIn::error(QStringLiteral("access_denied"));
    QVERIFY2(openPanel(repo), qPrintable(loadError));
    vm()->connectGitHub();
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitHubAuthSheet")); }));
    polishWindow(window);  // the button clicked where the laid-out sheet shows it
    click(inPopup(QStringLiteral("gitHubAuthSheet"), QStringLiteral("startButton")));
    QVERIFY(spinUntil([&] { return !clock.pendingDelays().isEmpty(); }, 10000));
    clock.advance(5);
    auto shown = [&](const char* name) {
      QQuickItem* view = inPopup(QStringLiteral("gitHubAuthSheet"), QString::fromLatin1(name));
      return view && view->isVisible();
    };
    QVERIFY(spinUntil([&] { return shown("errorView"); }, 10000));
    QCOMPARE(inPopup(QStringLiteral("gitHubAuthSheet"), QStringLiteral("authError"))->property("text").toString(),
             QStringLiteral("Доступ отклонён"));
    QCOMPARE(focusName(), QStringLiteral("retryButton"));
    screenshot(QStringLiteral("github-sheet-error"));
    // Closed and opened later, the error is still there; retry starts again.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !isOpen(QStringLiteral("gitHubAuthSheet")); }));
    vm()->connectGitHub();
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitHubAuthSheet")) && shown("errorView"); }));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return shown("codeView") || shown("waitingView"); }, 10000));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("panelWidth");
    QTest::newRow("git-panel-light") << false << QSize(1200, 800) << 360.0;
    QTest::newRow("git-panel-dark") << true << QSize(1200, 800) << 360.0;
    QTest::newRow("git-panel-min-light") << false << QSize(800, 600) << 300.0;
    QTest::newRow("git-panel-min-dark") << true << QSize(800, 600) << 300.0;
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(double, panelWidth);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    // A conflict among the changes, and a signed-in account.
    secrets->write(GitHubAuthService::secretService, GitHubAuthService::secretAccount, "gho_token1");
    auth = standInAccount(*server, secrets, clock);
    QVERIFY(spinUntil([&] { return !auth->username().isEmpty(); }, 10000));
    QVERIFY2(openPanel(repo, size, panelWidth), qPrintable(loadError));
    vm()->toggleBranches();
    const QString head = vm()->service()->recentCommits().value(1).hash;
    zorva::test::wait(vm()->toggleCommit(head));
    QTest::mouseMove(window, item(QStringLiteral("row:file:README.md"))->mapToScene(QPointF(40, 8)).toPoint());
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
    // The sheet over the window, at the same size.
    vm()->disconnectGitHub();
    vm()->connectGitHub();
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("gitHubAuthSheet")); }));
    screenshot(QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral("git-panel"),
                                                                     QStringLiteral("github-sheet")));
  }

};

ZORVA_QUICK_TEST_MAIN(TestGitPanelView)
#include "tst_git_panel_view.moc"
