// The sidebar's lists and actions over a main window against the loopback
// stand-in, with real agent stores in a temporary folder.
#include "SidebarTestSupport.h"
#include "gitui/CloneRules.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>

using namespace zorva;
using namespace zorva::test;

Q_DECLARE_METATYPE(zorva::SidebarSection)

class SidebarTest : public QObject {
  Q_OBJECT

  SidebarFixture f;

  MainWindowController& window() { return *f.controller; }
  ChatViewModel& chat() { return *f.controller->chat(); }
  SidebarController& sidebar() { return *f.sidebar; }

  AgentProject addFolder(const QString& name) {
    const QString path = f.dir->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    f.folders->addProject(path);
    return f.folders->projects().last();
  }
  // The folders drawn open, read from the rows as the view draws them; the
  // folder rows are listed in the agent sections only.
  QSet<QString> openFolders() {
    if (!sidebarrows::isAgentSection(window().navigation()->selectedSection()))
      window().navigation()->setSelectedSection(SidebarSection::Agent);
    QSet<QString> open;
    const SidebarRowsModel& rows = *sidebar().rows();
    for (int i = 0; i < rows.count(); ++i)
      if (rows.at(i).kind == SidebarRow::Kind::Folder && rows.at(i).expanded)
        open.insert(rows.at(i).key.mid(QStringLiteral("folder-").size()));
    return open;
  }
  // The folder a new presentation of the clone sheet starts with.
  QString nextCloneDestination() {
    sidebar().sheets()->setShowingCloneRepo(false);
    sidebar().sheets()->setShowingCloneRepo(true);
    return sidebar().sheets()->cloneSheet()->destinationPath();
  }
  AgentSession session(const QString& id) const {
    for (const AgentSession& s : f.sessions->sessions())
      if (s.id == id) return s;
    return {};
  }
  Chat chatRecord(qint64 id, const QString& name, bool favourite) {
    Chat c;
    c.id = id;
    c.name = name;
    c.updatedAt = QStringLiteral("2026-01-15T10:00:00.000Z");
    c.isFavorite = favourite;
    return c;
  }
  void loadChats() { wait(chat().loadChats()); }

 private Q_SLOTS:
  void init() {
    QVERIFY(f.start());
    f.window.screen.clock.nowValue = QDateTime(QDate(2026, 1, 15), QTime(10, 5), Qt::UTC).toSecsSinceEpoch();
  }
  void cleanup() { f.stop(); }

  // ---- "Новый чат" -------------------------------------------------------

  void newChatRow_data() {
    QTest::addColumn<SidebarSection>("section");
    QTest::addColumn<int>("folders");          // folders A, B, … added before
    QTest::addColumn<QString>("activeFolder");  // "" no active session, "-" one without folder, else its folder
    QTest::addColumn<SidebarSection>("sectionAfter");
    QTest::addColumn<QString>("sessionFolder");  // "" no new session, "-" one without folder
    QTest::addColumn<QString>("expanded");        // the folder expanded, or ""
    QTest::addColumn<bool>("chatCleared");        // a new empty chat was opened

    QTest::newRow("chats") << SidebarSection::Chats << 1 << "A" << SidebarSection::Chats << "" << "" << true;
    QTest::newRow("media") << SidebarSection::Media << 0 << "" << SidebarSection::Chats << "" << "" << true;
    QTest::newRow("projects") << SidebarSection::Projects << 0 << "" << SidebarSection::Chats << "" << "" << true;
    QTest::newRow("skills: a chat, not a session")
        << SidebarSection::AgentSkills << 1 << "A" << SidebarSection::Chats << "" << "" << true;
    QTest::newRow("agent, nothing at all") << SidebarSection::Agent << 0 << "" << SidebarSection::Agent << "-" << ""
                                           << false;
    QTest::newRow("agent, active session in B")
        << SidebarSection::Agent << 2 << "B" << SidebarSection::Agent << "B" << "B" << false;
    QTest::newRow("agent, active session without folder")
        << SidebarSection::Agent << 2 << "-" << SidebarSection::Agent << "A" << "A" << false;
    QTest::newRow("agent, no active session") << SidebarSection::Agent << 2 << "" << SidebarSection::Agent << "A"
                                              << "A" << false;
  }
  void newChatRow() {
    QFETCH(SidebarSection, section);
    QFETCH(int, folders);
    QFETCH(QString, activeFolder);
    QFETCH(SidebarSection, sectionAfter);
    QFETCH(QString, sessionFolder);
    QFETCH(QString, expanded);
    QFETCH(bool, chatCleared);

    QHash<QString, AgentProject> byName;
    for (int i = 0; i < folders; ++i) {
      const QString name(QChar(u'A' + i));
      byName.insert(name, addFolder(name));
    }
    if (activeFolder == QLatin1String("-")) {
      f.sessions->createSession(std::nullopt);
    } else if (!activeFolder.isEmpty()) {
      f.sessions->createSession(byName.value(activeFolder).id);
    } else {
      f.sessions->setActiveSessionId(QString());
    }
    const qsizetype sessionsBefore = f.sessions->sessions().size();
    const QString activeBefore = f.sessions->activeSessionId();
    chat().setActiveChat(chatRecord(5, QStringLiteral("open"), false));
    window().navigation()->setSelectedSection(section);
    f.window.agent->folder.reset();

    sidebar().activate(QStringLiteral("nav-new"));

    QCOMPARE(window().navigation()->selectedSection(), sectionAfter);
    QCOMPARE(!chat().hasActiveChat(), chatCleared);
    if (sessionFolder.isEmpty()) {
      QCOMPARE(f.sessions->sessions().size(), sessionsBefore);
      QCOMPARE(f.sessions->activeSessionId(), activeBefore);
    } else {
      const std::optional<AgentSession> active = f.sessions->activeSession();
      QVERIFY(active);
      QCOMPARE(active->messages.size(), 0);
      const std::optional<QString> wanted =
          sessionFolder == QLatin1String("-") ? std::nullopt : std::optional<QString>(byName.value(sessionFolder).id);
      QCOMPARE(active->projectId, wanted);
    }
    if (expanded.isEmpty()) {
      QVERIFY(!f.window.agent->folder);
      QVERIFY(openFolders().isEmpty());
    } else {
      QCOMPARE(f.window.agent->folder, std::optional<QString>(byName.value(expanded).path));
      QCOMPARE(openFolders(), QSet<QString>{byName.value(expanded).id});
    }
  }

  // ---- chat lists --------------------------------------------------------

  void chatPartitions() {
    // Every chat a favourite: all under "Избранное", nothing under "Беседы".
    chat().chatsModel()->setChats({chatRecord(1, QStringLiteral("Первый"), true),
                                   chatRecord(2, QStringLiteral(""), true)});
    QCOMPARE(f.lines(), QStringList({"nav-new:Новый чат", "nav-media:Медиа", "header-favorites:Избранное",
                                     "pinned-1:Первый", "pinned-2:", "header-projects:Проекты", "header-chats:Беседы"}));
    QVERIFY(f.row(QStringLiteral("pinned-1"))->pinned);
    QCOMPARE(f.row(QStringLiteral("pinned-1"))->subtitle, QStringLiteral("5 мин. назад"));

    // Mixed: each chat in exactly one list; no chats at all: no favourites block.
    chat().chatsModel()->setChats({chatRecord(1, QStringLiteral("Первый"), true),
                                   chatRecord(3, QStringLiteral("Третий"), false)});
    QCOMPARE(f.keys(), QStringList({"nav-new", "nav-media", "header-favorites", "pinned-1", "header-projects",
                                    "header-chats", "chat-3"}));
    chat().chatsModel()->setChats({});
    QCOMPARE(f.keys(), QStringList({"nav-new", "nav-media", "header-projects", "header-chats"}));
  }

  // A chat row is selected only in the chats section; a click elsewhere
  // switches to the chats section first.
  void chatSelection() {
    const qint64 id = f.chatService().addChat(QStringLiteral("Беседа")).value(QStringLiteral("id")).toInteger();
    loadChats();
    const QString key = QStringLiteral("chat-%1").arg(id);
    window().navigation()->setSelectedSection(SidebarSection::Media);
    sidebar().activate(key);
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Chats);
    QVERIFY(spinUntil([&] { return f.row(key)->selected; }));
    window().navigation()->setSelectedSection(SidebarSection::Media);
    QVERIFY(!f.row(key)->selected);
    QVERIFY(f.row(QStringLiteral("nav-media"))->selected);
  }

  void chatRename_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("patchStatus");
    QTest::addColumn<QString>("shown");
    QTest::newRow("accepted") << "Новое имя" << 200 << "Новое имя";
    QTest::newRow("empty name is sent") << "" << 200 << "";
    QTest::newRow("rejected: old name, list reloaded") << "Новое имя" << 500 << "Старое";
  }
  void chatRename() {
    QFETCH(QString, typed);
    QFETCH(int, patchStatus);
    QFETCH(QString, shown);
    const qint64 id = f.chatService().addChat(QStringLiteral("Старое")).value(QStringLiteral("id")).toInteger();
    loadChats();
    if (patchStatus != 200)
      f.server().setReply("PATCH", QStringLiteral("/chats/%1").arg(id),
                          standin::Reply::json(R"({"message":"boom"})", patchStatus));
    const QString key = QStringLiteral("chat-%1").arg(id);

    sidebar().menuAction(key, QStringLiteral("rename"));
    QVERIFY(sidebar().renames()->chatRenameOpen());
    QCOMPARE(sidebar().renames()->chatRenameText(), QStringLiteral("Старое"));
    sidebar().renames()->setChatRenameText(typed);
    f.server().clearRequests();
    wait(sidebar().renames()->saveChatRename());

    QVERIFY(!sidebar().renames()->chatRenameOpen());
    QCOMPARE(f.requestLine(), QStringList({QStringLiteral("PATCH /chats/%1").arg(id), QStringLiteral("GET /chats")}));
    QCOMPARE(f.server().requests().first().body, QJsonDocument(QJsonObject{{"name", typed}}).toJson(QJsonDocument::Compact));
    QCOMPARE(f.row(key)->title, shown);
  }

  void chatRenameCancelSendsNothing() {
    const qint64 id = f.chatService().addChat(QStringLiteral("Старое")).value(QStringLiteral("id")).toInteger();
    loadChats();
    sidebar().menuAction(QStringLiteral("chat-%1").arg(id), QStringLiteral("rename"));
    f.server().clearRequests();
    sidebar().renames()->cancelChatRename();
    sidebar().renames()->saveChat();  // nothing left to save
    QVERIFY(!sidebar().renames()->chatRenameOpen());
    // A request sent after it goes the same way: had the rename sent one, it
    // would be there first.
    loadChats();
    QCOMPARE(f.requestLine(), QStringList{QStringLiteral("GET /chats")});
  }

  // ---- projects ----------------------------------------------------------

  void projectFolderClicks() {
    wait(sidebar().appearTask());
    QCOMPARE(f.keys().mid(2), QStringList({"header-projects", "project-7", "project-8", "header-chats"}));

    sidebar().activate(QStringLiteral("project-7"));
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Projects);
    QCOMPARE(window().navigation()->selectedProjectId(), std::optional<qint64>(7));
    QVERIFY(f.row(QStringLiteral("project-7"))->expanded);
    QCOMPARE(f.row(QStringLiteral("project-7-empty"))->title, QStringLiteral("Нет чатов"));
    QVERIFY(f.window.log.contains(QStringLiteral("loadProjectChats(7)")));

    // Expanded but another project selected: selects, does not collapse.
    sidebar().menuAction(QStringLiteral("project-8"), QStringLiteral("openProject"));
    QCOMPARE(window().navigation()->selectedProjectId(), std::optional<qint64>(8));
    QVERIFY(f.row(QStringLiteral("project-7"))->expanded);
    sidebar().activate(QStringLiteral("project-7"));
    QCOMPARE(window().navigation()->selectedProjectId(), std::optional<qint64>(7));
    QVERIFY(f.row(QStringLiteral("project-7"))->expanded);

    // The page opened a chat of the project (or started one): the project is
    // no longer selected, so the next click opens the page again.
    window().navigation()->showChatsFromProject();
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Chats);
    QCOMPARE(window().navigation()->selectedProjectId(), std::nullopt);
    sidebar().activate(QStringLiteral("project-7"));
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Projects);
    QCOMPARE(window().navigation()->selectedProjectId(), std::optional<qint64>(7));
    QVERIFY(f.row(QStringLiteral("project-7"))->expanded);

    // Expanded and selected: collapses and returns to the chats.
    sidebar().activate(QStringLiteral("project-7"));
    QVERIFY(!f.row(QStringLiteral("project-7"))->expanded);
    QCOMPARE(window().navigation()->selectedProjectId(), std::nullopt);
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Chats);

    // "Новый чат" of a folder: a new chat in the project, in the chats section.
    sidebar().newItem(QStringLiteral("project-8"));
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Chats);
    QCOMPARE(chat().activeProjectId(), std::optional<qint64>(8));
  }

  void projectChatDelete_data() {
    QTest::addColumn<int>("deleteStatus");
    QTest::newRow("deleted") << 200;
    QTest::newRow("delete fails, still reloaded") << 500;
  }
  void projectChatDelete() {
    QFETCH(int, deleteStatus);
    const qint64 id =
        f.chatService().addChat(QStringLiteral("В проекте"), QStringLiteral("gpt-4o"), 7).value(QStringLiteral("id")).toInteger();
    loadChats();
    wait(sidebar().appearTask());
    sidebar().activate(QStringLiteral("project-7"));
    const QString key = QStringLiteral("project-7-chat-%1").arg(id);
    QVERIFY(spinUntil([&] { return f.row(key) != nullptr; }));
    QVERIFY(!f.row(key)->pinned);

    // Open it: the project is remembered on the chat screen.
    sidebar().activate(key);
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Chats);
    QCOMPARE(window().navigation()->selectedProjectId(), std::nullopt);
    QCOMPARE(chat().activeProjectId(), std::optional<qint64>(7));
    QVERIFY(spinUntil([&] { return chat().hasActiveChat() && f.row(key)->selected; }));
    QVERIFY(f.row(QStringLiteral("chat-%1").arg(id)));

    if (deleteStatus != 200)
      f.server().setReply("DELETE", QStringLiteral("/chats/%1").arg(id),
                          standin::Reply::json(R"({"message":"boom"})", deleteStatus));
    f.server().clearRequests();
    wait(sidebar().deleteProjectChat(7, id));

    QCOMPARE(f.requestLine(),
             QStringList({QStringLiteral("DELETE /chats/%1").arg(id), QStringLiteral("GET /projects/7/chats")}));
    const bool deleted = deleteStatus == 200;
    QCOMPARE(f.row(key) == nullptr, deleted);
    // The deleted chat also leaves the conversation list and the screen.
    QCOMPARE(f.row(QStringLiteral("chat-%1").arg(id)) == nullptr, deleted);
    QCOMPARE(chat().hasActiveChat(), !deleted);
  }

  void projectRenameAndDelete() {
    wait(sidebar().appearTask());
    sidebar().menuAction(QStringLiteral("project-8"), QStringLiteral("rename"));
    QVERIFY(sidebar().renames()->projectRenameOpen());
    QCOMPARE(sidebar().renames()->projectRenameText(), QStringLiteral("Дом"));
    sidebar().renames()->setProjectRenameText(QString());
    wait(sidebar().renames()->saveProjectRename());
    QVERIFY(!sidebar().renames()->projectRenameOpen());
    sidebar().menuAction(QStringLiteral("project-7"), QStringLiteral("delete"));
    QVERIFY(f.window.log.contains(QStringLiteral("renameProject(8,)")));
    QVERIFY(f.window.log.contains(QStringLiteral("deleteProject(7)")));
    sidebar().createProject();
    QVERIFY(sidebar().sheets()->showingCreateProject());
  }

  // ---- agent folders and sessions -----------------------------------------

  void agentPartitions() {
    const AgentProject a = addFolder(QStringLiteral("A"));
    const QString loose = f.sessions->createSession(std::nullopt).id;
    f.sessions->addMessage(loose, userMessage(QStringLiteral("m1"), QStringLiteral("x")));
    const QString inA1 = f.sessions->createSession(a.id).id;
    f.sessions->addMessage(inA1, userMessage(QStringLiteral("m2"), QStringLiteral("y")));
    const QString inA2 = f.sessions->createSession(a.id).id;
    f.sessions->toggleFavorite(loose);
    f.sessions->toggleFavorite(inA1);
    window().navigation()->setSelectedSection(SidebarSection::Agent);
    sidebar().activate(QStringLiteral("folder-") + a.id);

    // The favourite without a folder is listed twice; the favourite of a
    // folder only among the favourites.
    const QString fa = QStringLiteral("folder-") + a.id;
    QStringList expected{"nav-new", "nav-skills", "header-favorites"};
    for (const AgentSession& s : f.sessions->sessions())
      if (s.isFavorite) expected << QStringLiteral("pinned-session-") + s.id;
    expected << "header-folders" << fa << fa + QStringLiteral("-session-") + inA2 << QStringLiteral("session-") + loose;
    QCOMPARE(f.keys(), expected);
    QVERIFY(f.row(QStringLiteral("pinned-session-") + loose)->pinned);
    QVERIFY(!f.row(QStringLiteral("session-") + loose)->pinned);
    QCOMPARE(f.row(QStringLiteral("session-") + loose)->kind, SidebarRow::Kind::Chat);

    // Every session of the folder a favourite: "Нет бесед" under it.
    sidebar().togglePin(fa + QStringLiteral("-session-") + inA2);
    QCOMPARE(f.row(fa + QStringLiteral("-empty"))->title, QStringLiteral("Нет бесед"));

    // A removed folder: its sessions stay, shown only as favourites.
    sidebar().menuAction(fa, QStringLiteral("removeFolder"));
    QCOMPARE(f.sessions->sessions().size(), 3);
    QVERIFY(!f.row(fa));
    QVERIFY(f.row(QStringLiteral("pinned-session-") + inA1));
  }

  // A session's time is told from its own date and moves on with the clock,
  // row by row, without listing the sidebar anew.
  void sessionTimesFollowTheClock() {
    const QString fresh = f.sessions->createSession(std::nullopt).id;
    window().navigation()->setSelectedSection(SidebarSection::Agent);
    const QString key = QStringLiteral("session-") + fresh;
    // The formatter's own text for the very moment.
    QCOMPARE(f.row(key)->subtitle, QStringLiteral("через 0\u00A0сек."));

    QSignalSpy resets(sidebar().rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(sidebar().rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(sidebar().rows(), &QAbstractItemModel::dataChanged);
    // Each step ends half a second past a turn of the text.
    const struct {
      double after;  // seconds the clock moves on
      const char* text;
    } steps[] = {{11.5, "11 сек. назад"}, {48, "59 сек. назад"}, {1, "1 мин. назад"},
                 {5 * 60, "6 мин. назад"}, {54 * 60, "1 ч назад"}, {23 * 3600, "1 дн. назад"}};
    for (const auto& step : steps) {
      f.window.screen.clock.advance(step.after);
      QCOMPARE(f.row(key)->subtitle, QString::fromUtf8(step.text));
    }
    QVERIFY(!changed.isEmpty());
    QCOMPARE(resets.size(), 0);
    QCOMPARE(removed.size(), 0);

    // A message moves the session's own date: its time starts over from there.
    f.sessions->addMessage(fresh, userMessage(QStringLiteral("m1"), QStringLiteral("ещё")));
    f.window.screen.clock.advance(30.5);
    QCOMPARE(f.row(key)->subtitle, QStringLiteral("30 сек. назад"));
  }

  void choosingSessions() {
    const AgentProject a = addFolder(QStringLiteral("A"));
    const QString inA = f.sessions->createSession(a.id).id;
    f.sessions->toggleFavorite(inA);
    f.sessions->setActiveSessionId(QString());
    f.window.agent->folder.reset();
    window().navigation()->setSelectedSection(SidebarSection::AgentSkills);

    sidebar().activate(QStringLiteral("pinned-session-") + inA);
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Agent);
    QCOMPARE(f.sessions->activeSessionId(), inA);
    QCOMPARE(f.window.agent->folder, std::optional<QString>(a.path));
    QVERIFY(f.row(QStringLiteral("pinned-session-") + inA)->selected);

    // Its folder removed: chosen, but the agent is not pointed anywhere.
    f.folders->removeProject(a.id);
    f.sessions->setActiveSessionId(QString());
    f.window.agent->folder.reset();
    sidebar().activate(QStringLiteral("pinned-session-") + inA);
    QCOMPARE(f.sessions->activeSessionId(), inA);
    QVERIFY(!f.window.agent->folder);

    // A folder's new-session button: a session there, the folder not expanded.
    const AgentProject b = addFolder(QStringLiteral("B"));
    window().navigation()->setSelectedSection(SidebarSection::AgentSkills);
    sidebar().newItem(QStringLiteral("folder-") + b.id);
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Agent);
    QCOMPARE(f.sessions->activeSession()->projectId, std::optional<QString>(b.id));
    QCOMPARE(f.window.agent->folder, std::optional<QString>(b.path));
    QVERIFY(openFolders().isEmpty());
  }

  void folderPicker() {
    window().navigation()->setSelectedSection(SidebarSection::Agent);
    // Cancelled: nothing changes.
    sidebar().openFolderPicker();
    QCOMPARE(f.picker.titles,
             QStringList{QStringLiteral("Выберите или создайте папку для проекта агента / Выбрать")});
    QVERIFY(f.folders->projects().isEmpty());
    QVERIFY(f.sessions->sessions().isEmpty());

    // The same folder twice: two entries, a session in the new one each time.
    const QString path = f.dir->path() + QStringLiteral("/work");
    QDir().mkpath(path);
    f.picker.answer = path;
    window().navigation()->setSelectedSection(SidebarSection::Chats);
    sidebar().openFolderPicker();
    sidebar().openFolderPicker();
    QCOMPARE(f.folders->projects().size(), 2);
    const AgentProject second = f.folders->projects().last();
    QCOMPARE(second.path, path);
    QCOMPARE(f.sessions->activeSession()->projectId, std::optional<QString>(second.id));
    QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Agent);
    QCOMPARE(f.window.agent->folder, std::optional<QString>(path));
    QVERIFY(openFolders().contains(second.id));
  }

  // What the sidebar does when a sheet has a folder ready: the callbacks of
  // the clone, import and create-project sheets, each reached through the
  // sheet's own form.
  void sheetCallbacks_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("clone into a folder") << "clone";
    QTest::newRow("import a folder already listed") << "import";
    QTest::newRow("create a project") << "create";
  }
  void sheetCallbacks() {
    QFETCH(QString, sheet);
    const AgentProject a = addFolder(QStringLiteral("A"));
    if (sheet == QLatin1String("clone")) {
      window().navigation()->setSelectedSection(SidebarSection::Agent);  // where the folder rows are
      sidebar().cloneInto(QStringLiteral("folder-") + a.id);
      window().navigation()->setSelectedSection(SidebarSection::Chats);
      QVERIFY(sidebar().sheets()->showingCloneRepo());
      QVERIFY(sidebar().sheets()->cloneSheet());
      QCOMPARE(sidebar().sheets()->cloneSheet()->destinationPath(), a.path);  // prefilled with the folder
      const QString cloned = a.path + QStringLiteral("/repo");
      Q_EMIT sidebar().sheets()->cloneSheet()->completed(cloned);
      QCOMPARE(f.folders->projects().size(), 1);  // the clone is not added
      QCOMPARE(f.sessions->activeSession()->projectId, std::optional<QString>(a.id));
      QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Agent);
      QCOMPARE(openFolders(), QSet<QString>{a.id});
      QCOMPARE(f.window.agent->folder, std::optional<QString>(cloned));  // the agent works in the clone
      // The target is spent: the next sheet starts from the default folder.
      QCOMPARE(nextCloneDestination(), clonerules::defaultParent(f.dir->path() + QStringLiteral("/home")));
      // The sheet closes itself; a new one starts empty.
      sidebar().sheets()->setShowingCloneRepo(false);
      QPointer<CloneRepoSheetModel> old = sidebar().sheets()->cloneSheet();
      window().navigation()->setSelectedSection(SidebarSection::Agent);
      sidebar().cloneInto(QStringLiteral("folder-") + a.id);
      QVERIFY(sidebar().sheets()->cloneSheet() != old);
      QVERIFY(sidebar().sheets()->cloneSheet()->repoUrl().isEmpty());
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(old.isNull());
    } else if (sheet == QLatin1String("import")) {
      window().navigation()->setSelectedSection(SidebarSection::Chats);
      sidebar().importProject();
      QVERIFY(sidebar().sheets()->showingImportProject());
      QVERIFY(sidebar().sheets()->importSheet());
      QCOMPARE(sidebar().sheets()->importSheet()->mode(), QStringLiteral("clone"));
      // The open mode: the picked folder is ready at once.
      f.picker.answer = a.path;
      sidebar().sheets()->importSheet()->setMode(QStringLiteral("open"));
      sidebar().sheets()->importSheet()->pickFolder();
      QCOMPARE(f.folders->projects().size(), 2);  // a second entry for the same folder
      const AgentProject added = f.folders->projects().last();
      QCOMPARE(added.path, a.path);
      QCOMPARE(f.sessions->activeSession()->projectId, std::optional<QString>(added.id));
      QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Agent);
      QCOMPARE(openFolders(), QSet<QString>{added.id});
      QCOMPARE(f.window.agent->folder, std::optional<QString>(a.path));
    } else {
      window().navigation()->setSelectedSection(SidebarSection::Chats);
      sidebar().createProject();
      QVERIFY(sidebar().sheets()->showingCreateProject());
      sidebar().sheets()->setShowingCreateProject(false);  // the sheet calls nothing back
      QCOMPARE(window().navigation()->selectedSection(), SidebarSection::Chats);
      QVERIFY(f.sessions->sessions().isEmpty());
    }
  }

  // A clone that fails leaves everything as it was: git's words stay in the sheet.
  void failedCloneCallsNothingBack() {
    const AgentProject a = addFolder(QStringLiteral("A"));
    window().navigation()->setSelectedSection(SidebarSection::Agent);
    sidebar().cloneInto(QStringLiteral("folder-") + a.id);
    CloneRepoSheetModel* form = sidebar().sheets()->cloneSheet();
    QVERIFY(form);
    // Nothing listens on port 1: git itself fails to connect.
    form->setRepoUrl(QStringLiteral("git://127.0.0.1:1/nowhere.git"));
    int dismissed = 0;
    connect(form, &CloneForm::dismissRequested, this, [&] { ++dismissed; });
    wait(form->cloneTask(), 30000);
    QVERIFY2(form->hasError() && form->cloneErrorText().contains(QStringLiteral("fatal")),
             qPrintable(form->cloneErrorText()));
    QCOMPARE(dismissed, 0);
    QVERIFY(sidebar().sheets()->showingCloneRepo());
    QVERIFY(f.sessions->sessions().isEmpty());
    QVERIFY(!f.window.agent->folder);
    QCOMPARE(nextCloneDestination(), a.path);  // the target stays for the next try
  }

  // On screen: the projects load (unless recent) and the active session's folder opens.
  void appearing() {
    const AgentProject a = addFolder(QStringLiteral("A"));
    f.sessions->createSession(a.id);
    wait(sidebar().appearTask());
    QVERIFY(f.window.log.contains(QStringLiteral("loadProjects(cached)")));
    QCOMPARE(openFolders(), QSet<QString>{a.id});
  }

  void footerAndUpdate() {
    sidebar().openSettings();
    QCOMPARE(f.settingsOpened, 1);
    QVERIFY(!sidebar().updateAvailable());  // no updater in this window
  }
};

QTEST_GUILESS_MAIN(SidebarTest)
#include "tst_sidebar.moc"
