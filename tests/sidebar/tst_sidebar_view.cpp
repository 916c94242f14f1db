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
    UserDefaults::standard().set(WindowSheets::hasSeenAppOnboardingKey, true);
    UserDefaults::standard().set(WindowSheets::hasSeenAgentOnboardingKey, true);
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
    QCOMPARE(f.controller->navigation()->selectedSection(), SidebarSection::Media);
    click(row(QStringLiteral("project-7")));
    QCOMPARE(f.controller->navigation()->selectedSection(), SidebarSection::Projects);
    QVERIFY(spinUntil([&] { return f.sidebar->rows()->find(QStringLiteral("project-7-chat-1003")) != nullptr; }));

    // A right click opens the row's menu; its entry acts on the row.
    const qint64 first = f.chatService().chats().first().toObject().value(QStringLiteral("id")).toInteger();
    const QString key = QStringLiteral("chat-%1").arg(first);
    click(row(key), Qt::RightButton);
    const auto menu = [&] { return engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("sidebarMenu")); };
    QVERIFY(spinUntil([&] { return menu() && menu()->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_Escape);
    // Until its closing ends, the menu still takes the clicks.
    QVERIFY(spinUntil([&] { return !menu()->property("visible").toBool(); }));
    click(row(key));
    QCOMPARE(f.controller->navigation()->selectedSection(), SidebarSection::Chats);
    QVERIFY(spinUntil([&] { return f.sidebar->rows()->find(key)->selected; }));
  }

  // With 2,000 chats a pin and a rename change their own rows, as the rows
  // model tells the list: no reset, nothing moved or redrawn besides them.
  void longListChangesOnlyItsRows() {
    for (int i = 0; i < 2000; ++i) f.chatService().addChat(QStringLiteral("Беседа %1").arg(i));
    open();
    QVERIFY(spinUntil([&] { return f.sidebar->rows()->count() >= 2000; }));
    const auto idAt = [&](int i) { return f.chatService().chats().at(i).toObject().value(QStringLiteral("id")).toInteger(); };
    SidebarRowsModel* rows = f.sidebar->rows();
    QStringList changes;
    const auto keysOf = [&](int first, int last) {
      QStringList keys;
      for (int r = first; r <= last; ++r) keys << rows->at(r).key;
      return keys.join(QLatin1Char(','));
    };
    connect(rows, &QAbstractItemModel::modelReset, this, [&] { changes << QStringLiteral("reset"); });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [&] { changes << QStringLiteral("layout"); });
    connect(rows, &QAbstractItemModel::rowsMoved, this, [&] { changes << QStringLiteral("moved"); });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&](const QModelIndex&, int first, int last) { changes << QStringLiteral("removed ") + keysOf(first, last); });
    connect(rows, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) { changes << QStringLiteral("inserted ") + keysOf(first, last); });
    connect(rows, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& from, const QModelIndex& to) {
      changes << QStringLiteral("changed ") + keysOf(from.row(), to.row());
    });

    // The first pin: the row leaves "Беседы" and comes back under the
    // favourites' header, which comes with it.
    const QString fifth = QString::number(idAt(5));
    f.sidebar->menuAction(QStringLiteral("chat-") + fifth, QStringLiteral("pin"));
    QVERIFY(spinUntil([&] { return rows->find(QStringLiteral("pinned-") + fifth) != nullptr; }));
    // A listing anew that a change queued behind it would come first.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changes, QStringList({"removed chat-" + fifth, "inserted header-favorites", "inserted pinned-" + fifth}));
    QCOMPARE(rows->at(2).key, QStringLiteral("header-favorites"));

    // A second pin moves its one row.
    changes.clear();
    const QString tenth = QString::number(idAt(10));
    f.sidebar->menuAction(QStringLiteral("chat-") + tenth, QStringLiteral("pin"));
    QVERIFY(spinUntil([&] { return rows->find(QStringLiteral("pinned-") + tenth) != nullptr; }));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changes, QStringList({"removed chat-" + tenth, "inserted pinned-" + tenth}));

    // A rename reloads the list from the service; only the renamed row changes.
    changes.clear();
    const QString key = QStringLiteral("chat-") + QString::number(idAt(1500));
    f.sidebar->menuAction(key, QStringLiteral("rename"));
    f.sidebar->renames()->setChatRenameText(QStringLiteral("Новое имя"));
    wait(f.sidebar->renames()->saveChatRename());
    QCOMPARE(rows->find(key)->title, QStringLiteral("Новое имя"));
    QCOMPARE(changes, QStringList{"changed " + key});

    // A click changes the rows of the chat it leaves and of the one it opens.
    click(row(QStringLiteral("pinned-") + fifth));
    QVERIFY(spinUntil([&] { return rows->find(QStringLiteral("pinned-") + fifth)->selected; }));
    changes.clear();
    click(row(QStringLiteral("pinned-") + tenth));
    QVERIFY(spinUntil([&] { return rows->find(QStringLiteral("pinned-") + tenth)->selected; }));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changes, QStringList({"changed pinned-" + fifth, "changed pinned-" + tenth}));
  }

  // The menu acts on the row it was opened on, whatever the list did
  // between its opening and the choice: «Удалить» deletes that chat and no
  // other, the menu's row having moved, other rows come, gone or moved. The
  // menu stays where it opened meanwhile: one that followed its row would
  // jump from under the pointer and leave what it covered there instead.
  void menuActsOnItsRow_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("a reload after a rename") << "rename";
    QTest::newRow("a chat added above") << "insert";
    QTest::newRow("a chat above gone") << "remove";
    QTest::newRow("the chats above reordered") << "reorder";
    QTest::newRow("its own chat moved to the top") << "own";
  }
  void menuActsOnItsRow() {
    QFETCH(QString, meanwhile);
    for (int i = 0; i < 6; ++i) f.chatService().addChat(QStringLiteral("Беседа %1").arg(i));
    // Newest first, as the service dates them.
    QJsonArray listed = f.chatService().chats();
    const auto dated = [](QJsonObject chat, int minute) {
      chat.insert(QStringLiteral("updatedAt"), QStringLiteral("2026-01-15T08:%1:00Z").arg(minute, 2, 10, QLatin1Char('0')));
      return chat;
    };
    for (int i = 0; i < listed.size(); ++i) listed.replace(i, dated(listed.at(i).toObject(), 50 - i));
    f.chatService().setChats(listed);
    open();
    const auto idOf = [](const QJsonValue& chat) { return chat.toObject().value(QStringLiteral("id")).toInteger(); };
    const qint64 last = idOf(listed.last());
    const QString key = QStringLiteral("chat-%1").arg(last);
    QVERIFY(spinUntil([&] { return row(key) != nullptr; }));
    click(row(key), Qt::RightButton);
    QObject* menu = engine->rootObjects().first()->findChild<QObject*>(QStringLiteral("sidebarMenu"));
    QVERIFY(spinUntil([&] { return menu && menu->property("opened").toBool(); }));
    const auto removeEntry = [&] {
      QQuickItem* found = nullptr;
      for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        if (entry && entry->property("text").toString() == QStringLiteral("Удалить")) found = entry;
      }
      return found;
    };
    const auto sceneOf = [](QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)); };
    QVERIFY(removeEntry());
    polishWindow(window);
    const QPointF removeAt = sceneOf(removeEntry());
    const QPointF rowAt = sceneOf(row(key));

    QJsonArray next = listed;
    if (meanwhile == QLatin1String("rename")) {
      QJsonObject renamed = dated(next.at(2).toObject(), 55);
      renamed.insert(QStringLiteral("name"), QStringLiteral("Переименованная"));
      next.removeAt(2);
      next.prepend(renamed);
    } else if (meanwhile == QLatin1String("insert")) {
      f.chatService().addChat(QStringLiteral("Новая"));
      next.prepend(dated(f.chatService().chats().last().toObject(), 58));
    } else if (meanwhile == QLatin1String("remove")) {
      next.removeAt(1);
    } else if (meanwhile == QLatin1String("reorder")) {
      const QJsonObject a = dated(next.at(1).toObject(), 47), b = dated(next.at(4).toObject(), 49);
      next.replace(1, b);
      next.replace(4, a);
    } else {
      next.removeLast();
      next.prepend(dated(listed.last().toObject(), 59));
    }
    f.chatService().setChats(next);
    wait(f.controller->chat()->loadChats());
    QVERIFY(spinUntil([&] { return f.controller->chat()->chats().size() == next.size(); }));
    // The list laid out anew and drawn: a menu tied to its row has followed it by now.
    const bool rowMoves = meanwhile == QLatin1String("insert") || meanwhile == QLatin1String("remove") || meanwhile == QLatin1String("own");
    if (rowMoves) QVERIFY(spinUntil([&] { return row(key) && sceneOf(row(key)) != rowAt; }));
    polishWindow(window);
    QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
    window->update();
    QVERIFY(spinUntil([&] { return drawn.count() > 0; }));
    polishWindow(window);

    QQuickItem* remove = removeEntry();
    QVERIFY(remove);
    QVERIFY(menu->property("opened").toBool());
    QCOMPARE(sceneOf(remove), removeAt);
    click(remove);
    QVERIFY(spinUntil([&] { return f.controller->chat()->chats().size() == next.size() - 1; }));
    QStringList deleted;
    for (const auto& r : f.server().requests())
      if (r.method == QByteArrayLiteral("DELETE")) deleted << r.endpoint;
    QCOMPARE(deleted, QStringList{QStringLiteral("/chats/%1").arg(last)});
    QVERIFY(f.controller->chat()->chatsModel()->indexOfId(last) < 0);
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
    QCOMPARE(f.controller->navigation()->selectedSection(), SidebarSection::Media);
    QVERIFY(tabTo(key));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(f.controller->navigation()->selectedSection(), SidebarSection::Chats);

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
    QVERIFY(spinUntil([&] { return !f.sidebar->renames()->chatRenameOpen(); }));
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
      f.controller->navigation()->setSelectedSection(SidebarSection::Agent);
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
