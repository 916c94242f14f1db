// The sheets the sidebar presents (Zorva.Projects' create-project sheet,
// Zorva.Git's clone and import sheets) inside HomeView: each opens from its
// sidebar button, by mouse and by keyboard, and closes with Escape; a clone
// that fails shows git's words in the sheet. Screenshots of the new sheets in
// light and dark and at the window's minimum size go to build/screenshots.
#include "SidebarViewSupport.h"
#include "../git/GitTestSupport.h"
#include "GitHubStandIn.h"
#include "git/GitHubAuthService.h"
#include "platform/Appearance.h"


using namespace zorva;
using namespace zorva::test;

namespace {

QByteArray someRepos() {
  return R"([{"full_name":"anna/zorva-site","clone_url":"https://github.com/anna/zorva-site.git","description":"Сайт студии","language":"TypeScript","private":false},)"
         R"({"full_name":"anna/notes","clone_url":"https://github.com/anna/notes.git","description":null,"language":null,"private":true},)"
         R"({"full_name":"anna/telemetry-pipeline","clone_url":"https://github.com/anna/telemetry-pipeline.git","description":"Сбор и разбор логов","language":"Rust","private":true}])";
}

}  // namespace

class SidebarSheetsTest : public QObject, protected SidebarViewHost {
  Q_OBJECT

 public:
  SidebarSheetsTest() = default;

 private:
  // A GitHub account for the import sheet's repository list (screenshots).
  std::unique_ptr<GitSandbox> sandbox;
  std::unique_ptr<standin::GitHubStandIn> github;
  std::unique_ptr<GitHubAuthService> auth;
  std::unique_ptr<QNetworkAccessManager> network;

  // A sheet is a popup: its object hangs off the window, its items off the overlay.
  QObject* sheet(const QString& name) { return window->findChild<QObject*>(name); }
  bool isOpen(const QString& name) { return sheet(name) && sheet(name)->property("opened").toBool(); }
  QQuickItem* inSheet(const QString& sheetName, const QString& name) {
    QObject* popup = sheet(sheetName);
    QQuickItem* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? findItem(content, name) : nullptr;
  }
  QString focusName() {
    QQuickItem* focused = window->activeFocusItem();
    // A field's inner editor has no name; its field has.
    while (focused && focused->objectName().isEmpty()) focused = focused->parentItem();
    return focused ? focused->objectName() : QString();
  }
  // Tab presses from the focused control until `name` has the focus; the names passed.
  QStringList tabToFocus(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QStringList passed;
    for (int i = 0; i < 20 && focusName() != name; ++i) {
      QTest::keyClick(window, Qt::Key_Tab, modifiers);
      passed << focusName();
    }
    return passed;
  }
  AgentProject addFolder(const QString& name) {
    const QString path = f.dir->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    f.folders->addProject(path);
    return f.folders->projects().last();
  }

 private Q_SLOTS:
  void init() {
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
  }
  void cleanup() {
    closeView();
    f.stop();
    auth.reset();
    network.reset();
    github.reset();
    sandbox.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  // Each sheet from its button in the sidebar, and Escape closes it.
  void sheetsOpenAndEscapeCloses_data() {
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("create project") << "createProjectSheet";
    QTest::newRow("clone") << "cloneRepoSheet";
    QTest::newRow("import") << "importProjectSheet";
  }
  void sheetsOpenAndEscapeCloses() {
    QFETCH(QString, sheetName);
    QVERIFY(f.start());
    const AgentProject folder = addFolder(QStringLiteral("zorva-site"));
    open();
    const auto showing = [&] {
      return sheetName == QLatin1String("createProjectSheet") ? f.sidebar->sheets()->showingCreateProject()
             : sheetName == QLatin1String("cloneRepoSheet")   ? f.sidebar->sheets()->showingCloneRepo()
                                                              : f.sidebar->sheets()->showingImportProject();
    };
    if (sheetName == QLatin1String("createProjectSheet")) {
      QVERIFY(spinUntil([&] { return row(QStringLiteral("header-projects")) != nullptr; }));
      click(findItem(row(QStringLiteral("header-projects")), QStringLiteral("createProjectButton")));
    } else {
      f.controller->navigation()->setSelectedSection(SidebarSection::Agent);
      if (sheetName == QLatin1String("importProjectSheet")) {
        QVERIFY(spinUntil([&] { return row(QStringLiteral("header-folders")) != nullptr; }));
        click(findItem(row(QStringLiteral("header-folders")), QStringLiteral("importProjectButton")));
      } else {
        const QString key = QStringLiteral("folder-") + folder.id;
        QVERIFY(spinUntil([&] { return row(key) != nullptr; }));
        // The clone button shows under the pointer.
        QTest::mouseMove(window, row(key)->mapToScene(QPointF(20, row(key)->height() / 2)).toPoint());
        QVERIFY(spinUntil([&] { return findItem(row(key), QStringLiteral("cloneButton"))->isVisible(); }));
        click(findItem(row(key), QStringLiteral("cloneButton")));
      }
    }
    QVERIFY(spinUntil([&] { return isOpen(sheetName); }));
    QVERIFY(showing());
    if (sheetName == QLatin1String("cloneRepoSheet")) {
      auto* field = qobject_cast<QQuickItem*>(inSheet(sheetName, QStringLiteral("destinationField")));
      QCOMPARE(field->property("text").toString(), folder.path);
    }
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !showing(); }));
    QVERIFY(spinUntil([&] { return sheet(sheetName) == nullptr; }));
    // Nothing was called back.
    QCOMPARE(f.folders->projects().size(), 1);
    QVERIFY(f.sessions->sessions().isEmpty());
  }

  // The clone sheet by keyboard alone: the folder row's clone button is a Tab
  // stop with its focus ring; the sheet's fields and buttons follow in
  // reading order; a failed clone shows git's words and keeps the sheet.
  void cloneByKeyboard() {
    QVERIFY(f.start());
    const AgentProject folder = addFolder(QStringLiteral("zorva-site"));
    open();
    f.controller->navigation()->setSelectedSection(SidebarSection::Agent);
    const QString key = QStringLiteral("folder-") + folder.id;
    QVERIFY(spinUntil([&] { return row(key) != nullptr; }));
    QTest::mouseMove(window, QPoint(1100, 700));
    QVERIFY(tabUntil([&] { return row(key)->hasActiveFocus(); }));
    QQuickItem* cloneButton = findItem(row(key), QStringLiteral("cloneButton"));
    QVERIFY(cloneButton->isVisible());  // the keyboard brings the buttons out
    QTest::keyClick(window, Qt::Key_Tab);
    QVERIFY(cloneButton->hasActiveFocus());
    QVERIFY(cloneButton->property("visualFocus").toBool());
    QVERIFY(cloneButton->isVisible());
    screenshot(QStringLiteral("sidebar-clone-button-focus"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("cloneRepoSheet")); }));
    QVERIFY(spinUntil([&] { return focusName() == QStringLiteral("urlField"); }));

    typeText(QStringLiteral("git://127.0.0.1:1/nowhere.git"));
    QCOMPARE(f.sidebar->sheets()->cloneSheet()->repoUrl(), QStringLiteral("git://127.0.0.1:1/nowhere.git"));
    // Return in a field submits nothing.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(!f.sidebar->sheets()->cloneSheet()->isCloning());
    const QStringList order = tabToFocus(QStringLiteral("cloneButton"));
    QCOMPARE(order, (QStringList{"destinationField", "destinationButton", "chip:GitHub", "chip:GitLab", "chip:Bitbucket",
                                 "cancelButton", "cloneButton"}));
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem* errorBox = inSheet(QStringLiteral("cloneRepoSheet"), QStringLiteral("errorBox"));
    QVERIFY(spinUntil([&] { return errorBox->isVisible(); }, 30000));
    const QString error = inSheet(QStringLiteral("cloneRepoSheet"), QStringLiteral("errorText"))->property("text").toString();
    QVERIFY2(error.contains(QStringLiteral("fatal")), qPrintable(error));
    QVERIFY(isOpen(QStringLiteral("cloneRepoSheet")));
    QVERIFY(!inSheet(QStringLiteral("cloneRepoSheet"), QStringLiteral("progressGroup"))->isVisible());
    QVERIFY(f.sessions->sessions().isEmpty());
    // Tab wraps around inside the sheet.
    QTest::keyClick(window, Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("closeButton"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return !f.sidebar->sheets()->showingCloneRepo(); }));
  }

  // The import sheet by keyboard: its mode cards come before the content,
  // Return on a card switches the mode, and the address is shared.
  void importByKeyboard() {
    QVERIFY(f.start());
    QDir(f.dir->path() + QStringLiteral("/home/.ssh")).mkpath(QStringLiteral("."));
    QFile config(f.dir->path() + QStringLiteral("/home/.ssh/config"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("Host work\n  HostName srv1.example.org\nHost pi\n  HostName 192.168.1.20\n");
    config.close();
    open();
    f.controller->navigation()->setSelectedSection(SidebarSection::Agent);
    QVERIFY(spinUntil([&] { return row(QStringLiteral("header-folders")) != nullptr; }));
    QTest::mouseMove(window, QPoint(1100, 700));
    QVERIFY(tabUntil([&] { return focusName() == QStringLiteral("importProjectButton"); }));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return isOpen(QStringLiteral("importProjectSheet")); }));
    QVERIFY(spinUntil([&] { return focusName() == QStringLiteral("urlField"); }));
    QCOMPARE(tabToFocus(QStringLiteral("mode:ssh"), Qt::ShiftModifier), QStringList{QStringLiteral("mode:ssh")});
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(f.sidebar->sheets()->importSheet()->mode(), QStringLiteral("ssh"));
    QVERIFY(inSheet(QStringLiteral("importProjectSheet"), QStringLiteral("sshHosts"))->isVisible());
    QCOMPARE(tabToFocus(QStringLiteral("host:work")), (QStringList{"sshField", "host:work"}));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(f.sidebar->sheets()->importSheet()->repoUrl(), QStringLiteral("git@srv1.example.org:"));
    QCOMPARE(inSheet(QStringLiteral("importProjectSheet"), QStringLiteral("sshField"))->property("text").toString(),
             QStringLiteral("git@srv1.example.org:"));
    // The open mode has no clone button.
    QCOMPARE(tabToFocus(QStringLiteral("mode:open"), Qt::ShiftModifier).last(), QStringLiteral("mode:open"));
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(f.sidebar->sheets()->importSheet()->mode(), QStringLiteral("open"));
    QVERIFY(!inSheet(QStringLiteral("importProjectSheet"), QStringLiteral("cloneButton"))->isVisible());
    // The picked folder is ready at once: the sheet closes, the folder is listed.
    f.picker.answer = f.dir->path();
    QCOMPARE(tabToFocus(QStringLiteral("pickFolderButton")).last(), QStringLiteral("pickFolderButton"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return !f.sidebar->sheets()->showingImportProject(); }));
    QCOMPARE(f.folders->projects().size(), 1);
    QCOMPARE(f.folders->projects().first().path, f.dir->path());
  }

  void screenshots_data() {
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("state");
    QTest::newRow("sheet-clone-light") << "cloneRepoSheet" << false << QSize(1200, 800) << "typed";
    QTest::newRow("sheet-clone-dark") << "cloneRepoSheet" << true << QSize(1200, 800) << "failed";
    QTest::newRow("sheet-clone-small") << "cloneRepoSheet" << false << QSize(800, 600) << "failed";
    QTest::newRow("sheet-import-light") << "importProjectSheet" << false << QSize(1200, 800) << "repos";
    QTest::newRow("sheet-import-dark") << "importProjectSheet" << true << QSize(1200, 800) << "repos";
    QTest::newRow("sheet-import-ssh-dark") << "importProjectSheet" << true << QSize(1200, 800) << "ssh";
    QTest::newRow("sheet-import-small") << "importProjectSheet" << false << QSize(800, 600) << "repos";
    QTest::newRow("sheet-import-open-small-dark") << "importProjectSheet" << true << QSize(800, 600) << "open";
  }
  void screenshots() {
    QFETCH(QString, sheetName);
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(QString, state);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);

    QVERIFY(f.start());
    if (state == QLatin1String("repos")) {
      // Signed in to GitHub through git's credential store, with the list on the stand-in.
      sandbox = std::make_unique<GitSandbox>();
      network = std::make_unique<QNetworkAccessManager>();
      github = std::make_unique<standin::GitHubStandIn>(f.server(), f.server());
      github->repos.insert(QStringLiteral("gho_demo"), someRepos());
      const QString store = sandbox->root() + QStringLiteral("/credentials");
      GitSandbox::write(store, QStringLiteral("http://%1:gho_demo@127.0.0.1:%2\n")
                                   .arg(GitHubAuthService::credentialUser)
                                   .arg(f.server().port())
                                   .toUtf8());
      QFile config(sandbox->globalConfig());
      QVERIFY(config.open(QIODevice::Append));
      config.write(QStringLiteral("[credential]\n\thelper = store --file=%1\n").arg(store).toUtf8());
      config.close();
      GitHubAuthService::Dependencies deps;
      deps.config.webBase = f.server().origin();
      deps.config.apiBase = f.server().origin();
      auth = std::make_unique<GitHubAuthService>(deps);
      QVERIFY(spinUntil([&] { return !auth->isRestoring(); }, 10000));
      QVERIFY(auth->isAuthenticated());
      // The sidebar made in start() has no account: make it again with one.
      f.sidebar.reset();
      SidebarController::Dependencies sd;
      sd.window = f.controller.get();
      sd.sessions = f.sessions.get();
      sd.folders = f.folders.get();
      sd.projects = f.projects.get();
      sd.folderPicker = &f.picker;
      sd.clock = &f.window.screen.clock;
      sd.cloneSheets.home = f.dir->path() + QStringLiteral("/home");
      sd.cloneSheets.github = auth.get();
      sd.cloneSheets.githubConfig = deps.config;
      sd.cloneSheets.network = network.get();
      f.sidebar = std::make_unique<SidebarController>(sd);
    }
    if (state == QLatin1String("ssh")) {
      QDir(f.dir->path() + QStringLiteral("/home/.ssh")).mkpath(QStringLiteral("."));
      QFile config(f.dir->path() + QStringLiteral("/home/.ssh/config"));
      QVERIFY(config.open(QIODevice::WriteOnly));
      config.write("Host work\n  HostName srv1.example.org\nHost pi\n  HostName 192.168.1.20\n");
    }
    const AgentProject folder = addFolder(QStringLiteral("zorva-site"));
    open(size);
    f.controller->navigation()->setSelectedSection(SidebarSection::Agent);
    if (sheetName == QLatin1String("cloneRepoSheet")) {
      f.sidebar->cloneInto(QStringLiteral("folder-") + folder.id);
      QVERIFY(spinUntil([&] { return isOpen(sheetName); }));
      CloneRepoSheetModel* form = f.sidebar->sheets()->cloneSheet();
      if (state == QLatin1String("failed")) {
        form->setRepoUrl(QStringLiteral("git://127.0.0.1:1/anna/zorva-site.git"));
        form->clone();
        QVERIFY(spinUntil([&] { return form->hasError(); }, 30000));
      } else {
        form->setRepoUrl(QStringLiteral("https://github.com/anna/zorva-site.git"));
      }
    } else {
      f.sidebar->importProject();
      QVERIFY(spinUntil([&] { return isOpen(sheetName); }));
      ImportProjectSheetModel* form = f.sidebar->sheets()->importSheet();
      if (state == QLatin1String("repos")) {
        QVERIFY(spinUntil([&] { return form->repositoriesModel()->count() == 3; }, 10000));
        form->chooseRepository(QStringLiteral("anna/notes"));
        form->setDestinationPath(QStringLiteral("/home/anna/Developer"));
      } else if (state == QLatin1String("ssh")) {
        form->setMode(QStringLiteral("ssh"));
        form->useSshHost(QStringLiteral("srv1.example.org"));
      } else {
        form->setMode(QStringLiteral("open"));
      }
    }
    QTest::mouseMove(window, QPoint(5, size.height() - 5));
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
    // The whole sheet stays inside the window.
    QObject* popup = sheet(sheetName);
    QVERIFY(popup->property("height").toReal() <= size.height());
    QQuickItem* actions = inSheet(sheetName, QStringLiteral("cancelButton"));
    QVERIFY(actions->mapToScene(QPointF(0, actions->height())).y() <= size.height());
  }
};

ZORVA_WEBENGINE_TEST_MAIN(SidebarSheetsTest)
#include "tst_sidebar_sheets.moc"
