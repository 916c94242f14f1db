// The sidebar's views (Zorva.Main's SidebarView inside HomeView) over a
// sidebar against the loopback stand-in: what shows in the chat and agent
// modes, the rows by mouse and by keyboard, the context menu and the rename
// dialog. Screenshots in light and dark and at the small size go to
// build/screenshots.
#include "SidebarViewSupport.h"
#include "platform/Appearance.h"


using namespace zorva;
using namespace zorva::test;

class SidebarViewTest : public QObject, protected SidebarViewHost {
  Q_OBJECT

 public:
  SidebarViewTest() = default;

 private:
  void fillChats() {
    f.chatService().addChat(QStringLiteral("Рецепт борща"));
    f.chatService().addChat(QStringLiteral("План поездки в Казань на майские праздники"));
    f.chatService().addChat(QStringLiteral("Код на Python"));
    f.chatService().addChat(QStringLiteral("Квартальный отчёт"), QStringLiteral("gpt-4o"), 7);
  }
  void fillAgent() {
    QStringList ids;
    for (const QString& name : {QStringLiteral("zorva-site"), QStringLiteral("notes")}) {
      const QString path = f.dir->path() + QLatin1Char('/') + name;
      QDir().mkpath(path);
      f.folders->addProject(path);
    }
    const AgentProject site = f.folders->projects().first();
    const QString a = f.sessions->createSession(site.id).id;
    f.sessions->addMessage(a, userMessage(QStringLiteral("m1"), QStringLiteral("Сделай вёрстку")));
    const QString b = f.sessions->createSession(std::nullopt).id;
    f.sessions->addMessage(b, userMessage(QStringLiteral("m2"), QStringLiteral("Разбери логи")));
    f.sessions->toggleFavorite(b);
  }

 private Q_SLOTS:
  void init() {
    UserDefaults::standard().set(MainWindowController::hasSeenAppOnboardingKey, true);
    UserDefaults::standard().set(MainWindowController::hasSeenAgentOnboardingKey, true);
    QVERIFY(f.start());
    // The sessions are made an hour before the window opens.
    f.window.screen.clock.nowValue = QDateTime(QDate(2026, 1, 15), QTime(9, 5), Qt::UTC).toSecsSinceEpoch();
  }
  void cleanup() {
    closeView();
    f.stop();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void chatModeByMouse() {
    fillChats();
    open();
    // On screen: the projects were asked for, the conversations listed.
    QVERIFY(spinUntil([&] { return row(QStringLiteral("project-7")) != nullptr; }));
    QVERIFY(f.window.log.contains(QStringLiteral("loadProjects(cached)")));
    QVERIFY(row(QStringLiteral("header-chats")));
    QVERIFY(!item(QStringLiteral("updateButton"))->isVisible());

    click(row(QStringLiteral("nav-media")));
    QCOMPARE(f.controller->selectedSection(), SidebarSection::Media);
    click(row(QStringLiteral("project-7")));
    QCOMPARE(f.controller->selectedSection(), SidebarSection::Projects);
    QVERIFY(spinUntil([&] { return f.sidebar->rows()->find(QStringLiteral("project-7-chat-1003")) != nullptr; }));

    // A right click opens the row's menu; its entry acts on the row.
    const qint64 first = f.chatService().chats().first().toObject().value(QStringLiteral("id")).toInteger();
    const QString key = QStringLiteral("chat-%1").arg(first);
    click(row(key), Qt::RightButton);
    QQuickItem* menu = item(QStringLiteral("sidebarMenu"));
    Q_UNUSED(menu);
    QVERIFY(spinUntil([&] { return engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("sidebarMenu"))->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    click(row(key));
    QCOMPARE(f.controller->selectedSection(), SidebarSection::Chats);
    QVERIFY(spinUntil([&] { return f.sidebar->rows()->find(key)->selected; }));
  }

  void keyboard() {
    fillChats();
    open();
    const qint64 first = f.chatService().chats().first().toObject().value(QStringLiteral("id")).toInteger();
    const QString key = QStringLiteral("chat-%1").arg(first);
    QVERIFY(spinUntil([&] { return row(key) != nullptr; }));

    // Tab reaches the rows; Return runs a row.
    QVERIFY(tabTo(QStringLiteral("nav-media")));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(f.controller->selectedSection(), SidebarSection::Media);
    QVERIFY(tabTo(key));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(f.controller->selectedSection(), SidebarSection::Chats);

    // The menu key opens the menu; rename by keyboard: type, Return saves.
    QObject* menu = engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("sidebarMenu"));
    QTest::keyClick(window, Qt::Key_Menu);
    QVERIFY(spinUntil([&] { return menu->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !menu->property("opened").toBool(); }));

    f.sidebar->menuAction(key, QStringLiteral("rename"));
    QObject* dialog = engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("chatRenameDialog"));
    QVERIFY(spinUntil([&] { return dialog->property("opened").toBool(); }));
    // Escape closes it without a request.
    f.server().clearRequests();
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(spinUntil([&] { return !f.sidebar->chatRenameOpen(); }));
    QCOMPARE(f.requestLine(), QStringList());

    f.sidebar->menuAction(key, QStringLiteral("rename"));
    QVERIFY(spinUntil([&] { return dialog->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("Борщ"));
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(spinUntil([&] { return f.sidebar->rows()->find(key)->title == QStringLiteral("Борщ"); }));
    QVERIFY(!dialog->property("opened").toBool() || spinUntil([&] { return !dialog->property("opened").toBool(); }));
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QSize>("size");
    QTest::newRow("sidebar-chats-light") << false << false << QSize(1200, 800);
    QTest::newRow("sidebar-chats-dark") << true << false << QSize(1200, 800);
    QTest::newRow("sidebar-agent-light") << false << true << QSize(1200, 800);
    QTest::newRow("sidebar-agent-dark") << true << true << QSize(1200, 800);
    QTest::newRow("sidebar-small-light") << false << false << QSize(640, 480);
    QTest::newRow("sidebar-small-dark") << true << true << QSize(640, 480);
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(bool, agent);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    fillChats();
    fillAgent();
    f.window.screen.clock.nowValue = QDateTime(QDate(2026, 1, 15), QTime(10, 5), Qt::UTC).toSecsSinceEpoch();
    open(size);
    QVERIFY(spinUntil([&] { return row(QStringLiteral("project-7")) != nullptr; }));
    if (agent) {
      f.controller->setSelectedSection(SidebarSection::Agent);
      f.sidebar->activate(QStringLiteral("folder-") + f.folders->projects().first().id);
    } else {
      f.sidebar->activate(QStringLiteral("project-7"));
      QVERIFY(spinUntil([&] { return f.sidebar->rows()->find(QStringLiteral("project-7-chat-1003")) != nullptr; }));
      wait(f.controller->chat()->toggleFavorite(f.controller->chat()->chats().last()));
    }
    QTest::mouseMove(window, QPoint(size.width() - 20, size.height() / 2));
    screenshot(QString::fromLatin1(QTest::currentDataTag()));
    // The settings entry stays inside the window at every size.
    QQuickItem* settings = item(QStringLiteral("settingsButton"));
    QVERIFY(settings->mapToScene(QPointF(0, settings->height())).y() <= window->height());
    QCOMPARE(window->size(), size);
  }
};

ZORVA_WEBENGINE_TEST_MAIN(SidebarViewTest)
#include "tst_sidebar_view.moc"
