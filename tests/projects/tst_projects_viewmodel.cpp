// The projects view model, the page controller and the sheets' forms against
// the loopback stand-in: cache first then refresh, the 30 s reuse window,
// organization switches (and replies that arrive after one), the follow-up of
// chats created or deleted elsewhere, uploads and removals of documents, and
// the checks of the two sheets. Calls are asserted through the stand-in's log.
#include "ProjectsTestSupport.h"
#include "chat/ChatService.h"
#include "chat/ChatTransport.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "projectsviewmodel/ProjectDetailController.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace zorva;
using test::ProjectsFixture;

namespace {

Project project(qint64 id, const QString& name) {
  Project p;
  p.id = id;
  p.name = name;
  p.createdAt = QStringLiteral("2026-01-15T10:00:00.000Z");
  return p;
}

QStringList names(const QList<Project>& list) {
  QStringList out;
  for (const Project& p : list) out << p.name;
  return out;
}

// Keeps the list's order, so a comparison against it checks the order of the chats as well as
// which ones are there.
QList<qint64> chatIds(const QList<Chat>& list) {
  QList<qint64> out;
  for (const Chat& c : list) out << c.id;
  return out;
}

// A null projectId makes a chat outside projects, which the view model has to ignore when such a
// chat is announced. The dates are the bare text "t", which will do because the tests compare
// chats by id and name.
Chat chat(qint64 id, std::optional<qint64> projectId) {
  Chat c;
  c.id = id;
  c.name = QStringLiteral("Чат %1").arg(id);
  c.mode = QStringLiteral("gpt-4o");
  c.createdAt = c.updatedAt = QStringLiteral("t");
  c.userId = QStringLiteral("u");
  c.projectId = projectId;
  return c;
}

// Lets queued notification handlers run.
void settle() {
  // The second pass picks up work that handlers of the first pass have queued in their turn.
  // Neither pass waits for a reply, so tests that need the network use test::wait or
  // test::spinUntil instead.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

}  // namespace

class ProjectsViewModelTest : public QObject {
  Q_OBJECT
  ProjectsFixture f;

 private Q_SLOTS:
  // A failed check in init() makes Qt Test skip the test function, so no test runs against a
  // fixture that did not start.
  void init() { QVERIFY(f.start()); }
  void cleanup() { f.stop(); }

  // The cache is filled before the view model is made, because the view model reads it while being
  // built: the three names are there with no call awaited and no request logged.
  void cachedListShowsAtOnceThenRefreshes() {
    f.cache->cacheProjects({project(1, "A"), project(2, "B"), project(3, "C")});
    f.cache->cacheProjectChats({chat(10, 2)}, 2);
    // Only project 2 differs from the cached copy, and only by name. A refresh that compared ids
    // alone would miss the change.
    f.projects->setProjects(QJsonArray{project(1, "A").toJson(), project(2, "B, переименован").toJson(),
                                       project(3, "C").toJson()});
    auto vm = f.makeViewModel();
    // Checks the model's signals and indexes at every change and reports a breach as a test
    // failure. It is declared after the view model so that it goes away first.
    QAbstractItemModelTester tester(vm->projectsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(names(vm->projects()), QStringList({"A", "B", "C"}));
    QCOMPARE(chatIds(vm->chatsByProjectId().value(2)), QList<qint64>{10});
    QVERIFY(f.server->requests().isEmpty());

    QSignalSpy loading(vm.get(), &ProjectsViewModel::isLoadingChanged);
    test::wait(vm->loadProjects(false));
    QCOMPARE(loading.count(), 0);  // a visible list refreshes without progress
    // Same ids, new name: the list takes the service's records.
    QCOMPARE(names(vm->projects()), QStringList({"A", "B, переименован", "C"}));
    QCOMPARE(names(*f.cache->getCachedProjects()), QStringList({"A", "B, переименован", "C"}));
    QCOMPARE(f.callLog(), QStringList{"GET /projects"});

    // An unchanged reply does not redraw the list.
    QSignalSpy changed(vm.get(), &ProjectsViewModel::projectsChanged);
    // Forced on purpose: a plain call this soon after the last load would be answered from the
    // reuse window, and the zero count below would prove nothing about an unchanged reply.
    test::wait(vm->loadProjects(true));
    QCOMPARE(changed.count(), 0);
  }

  // The organization is set before the cache is filled because cached lists are kept per
  // organization; otherwise the view model would not find the old list when it is built.
  void organizationAtStartEmptiesTheCachedListFirst() {
    ProjectsFixture::setOrganization(QStringLiteral("abc"));
    f.cache->cacheProjects({project(1, "Старый")});
    f.projects->addProject(QStringLiteral("Командный"), QStringLiteral("abc"));
    auto vm = f.makeViewModel();
    QCOMPARE(names(vm->projects()), QStringList{"Старый"});
    QList<bool> loadingStates;
    connect(vm.get(), &ProjectsViewModel::isLoadingChanged, this, [&] { loadingStates << vm->isLoading(); });
    // The task is kept and not awaited yet. A QCoro task runs at once up to its first suspension,
    // so the next two checks see the moment between emptying the list and the reply.
    auto task = vm->loadProjects(false);
    QVERIFY(vm->projects().isEmpty());
    QVERIFY(vm->isLoading());
    test::wait(std::move(task));
    QCOMPARE(names(vm->projects()), QStringList{"Командный"});
    // One switch on and one off. Progress shows here because the list was emptied first, whereas a
    // refresh of a visible list reports none.
    QCOMPARE(loadingStates, QList<bool>({true, false}));
    QCOMPARE(f.callLog(), QStringList{"GET /organization/abc/projects?org=abc"});
  }

  // The rows lie on both sides of the 30 s limit: an age of 29.9 s reuses the list, 31 s asks
  // again. The forced row, at 5 s, shows that force overrides an age that would otherwise be
  // reused.
  void reuseWindow_data() {
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("sends");
    QTest::newRow("10 s later") << 10.0 << false << false;
    QTest::newRow("29.9 s later") << 29.9 << false << false;
    QTest::newRow("31 s later") << 31.0 << false << true;
    QTest::newRow("forced within the window") << 5.0 << true << true;
  }
  void reuseWindow() {
    QFETCH(double, after);
    QFETCH(bool, force);
    QFETCH(bool, sends);
    f.projects->addProject(QStringLiteral("P"));
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    // Drops the first load from the log, so the count below belongs to the second load alone.
    f.server->clearRequests();
    // Moves the fixture's clock by hand, so the view model sees the list age without the test
    // waiting in real time.
    f.clock.advance(after);
    QSignalSpy loading(vm.get(), &ProjectsViewModel::isLoadingChanged);
    test::wait(vm->loadProjects(force));
    QCOMPARE(f.server->requests().size(), sends ? 1 : 0);
    QCOMPARE(loading.count(), 0);  // the list is not empty: no progress
  }

  void emptyListIsAskedForAgainWithProgress() {
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    QSignalSpy loading(vm.get(), &ProjectsViewModel::isLoadingChanged);
    test::wait(vm->loadProjects(false));
    QCOMPARE(f.server->requests().size(), 2);
    // The spy starts after the first load, so the two changes are the second load's progress going
    // on and off.
    QCOMPARE(loading.count(), 2);
  }

  void failedLoadKeepsListAndTime() {
    f.projects->addProject(QStringLiteral("P"));
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    const auto loadedAt = vm->lastProjectsLoadTime();
    f.projects->failRequests("GET", QStringLiteral("/projects"), 500);
    // 40 s is past the reuse window, so the load really goes out and meets the 500. Within the
    // window it would return early and the failure would go untested.
    f.clock.advance(40);
    test::wait(vm->loadProjects(false));
    QCOMPARE(vm->errorText(), QStringLiteral("Failed to load projects"));
    QCOMPARE(names(vm->projects()), QStringList{"P"});
    // The time of the last good load stays, so a failed refresh does not count as fresh and the
    // next load is sent instead of being held back for another 30 s.
    QCOMPARE(vm->lastProjectsLoadTime(), loadedAt);
    QVERIFY(!vm->isLoading());
  }

  void createUpdateDelete() {
    f.projects->addProject(QStringLiteral("Первый"));  // id 100
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));

    const auto created = test::wait(vm->createProject(QStringLiteral("Новый"), std::nullopt, std::nullopt));
    QVERIFY(created);
    // A created project goes to the front of the list, without the list being loaded again.
    QCOMPARE(names(vm->projects()), QStringList({"Новый", "Первый"}));
    QVERIFY(!vm->isLoading());

    // A project shown only as the selected one is updated there alone.
    test::wait(vm->loadProject(created->id));
    // Takes the project out of the list model but leaves it selected. The update must then change
    // the selection and must not put the project back into the list.
    vm->projectsModel()->removeId(created->id);
    const auto renamed = test::wait(vm->updateProject(*created, QStringLiteral("Другое"), std::nullopt, std::nullopt));
    QCOMPARE(renamed->name, QStringLiteral("Другое"));
    QCOMPARE(vm->selectedProject()->name, QStringLiteral("Другое"));
    QCOMPARE(names(vm->projects()), QStringList({"Первый"}));

    test::wait(vm->deleteProject(*created));
    QVERIFY(!vm->selectedProject());
    QCOMPARE(f.callLog().mid(1), QStringList({"POST /projects", "GET /projects/101", "PATCH /projects/101",
                                               "DELETE /projects/101"}));
    const char* json1 = R"({"name":"Другое"})";
    // Request 3 is the PATCH: 0 is the list, 1 the POST, 2 the GET of the project. Its body holds
    // the name alone, so arguments passed as null are left out and stay unchanged on the service.
    QCOMPARE(ProjectsFixture::bodyOf(f.server->requests().at(3)), QJsonDocument::fromJson(json1).object());

    // From here each kind of call fails in turn. Create and update report it through an empty
    // result, delete through errorText alone, and the list must come out of all three as it was.
    f.projects->failRequests("POST", QStringLiteral("/projects"), 500);
    QVERIFY(!test::wait(vm->createProject(QStringLiteral("x"), std::nullopt, std::nullopt)));
    QCOMPARE(vm->errorText(), QStringLiteral("Failed to create project"));
    f.projects->failRequests("PATCH", QStringLiteral("/projects/100"), 500);
    QVERIFY(!test::wait(vm->updateProject(vm->projects().at(0), QStringLiteral("y"), std::nullopt, std::nullopt)));
    QCOMPARE(vm->errorText(), QStringLiteral("Failed to update project"));
    f.projects->failRequests("DELETE", QStringLiteral("/projects/100"), 500);
    test::wait(vm->deleteProject(vm->projects().at(0)));
    QCOMPARE(vm->errorText(), QStringLiteral("Failed to delete project"));
    QCOMPARE(names(vm->projects()), QStringList({"Первый"}));
    QVERIFY(!vm->isLoading());
  }

  // A project's name is the user's text: the log keeps only its beginning.
  void longProjectNamesAreCutInTheLog() {
    QStringList lines;
    const LogSink previous = setLogSink([&lines](const QString& line) { lines << line; });
    auto vm = f.makeViewModel();
    // The name is 7 + 5000 = 5007 characters, ten times the 500 allowed for a whole log line
    // below. It starts with the text that the check searches for, so the cut has to keep the
    // beginning.
    const QString name = QStringLiteral("Проект ") + QString(5000, QChar(0x0436));
    const auto created = test::wait(vm->createProject(name, std::nullopt, std::nullopt));
    QVERIFY(created);
    test::wait(vm->loadProject(created->id));
    QVERIFY(test::wait(vm->updateProject(*created, name + QStringLiteral("!"), std::nullopt, std::nullopt)));
    test::wait(vm->deleteProject(*created));
    setLogSink(previous);
    // Counts the lines that mention the project; without it, the length check would also pass if
    // nothing had been logged.
    int named = 0;
    for (const QString& line : lines) {
      if (!line.contains(QStringLiteral("Проект "))) continue;
      ++named;
      QVERIFY2(line.size() < 500, qPrintable(line.left(80)));
    }
    QCOMPARE(named, 4);  // created, loaded, updated, deleted
  }

  // A second call for the same project while the first is running must not send another request.
  // The reply then replaces the cached chats in three places: the open list, the map by project
  // and the cache.
  void projectChatsLoadOncePerProject() {
    f.projects->addProject(QStringLiteral("P"));
    f.chat->addChat(QStringLiteral("a"), QStringLiteral("gpt-4o"), 100);
    f.cache->cacheProjectChats({chat(9, 100)}, 100);
    auto vm = f.makeViewModel();
    // Holds the reply back for 200 ms, so the second call below surely comes while the first is
    // still in flight.
    f.projects->delayRequests("GET", QStringLiteral("/projects/100/chats"), 200);
    auto first = vm->loadProjectChats(100);
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>{9});  // the cache at once
    test::wait(vm->loadProjectChats(100));                     // returns at once
    test::wait(std::move(first));
    QCOMPARE(f.callLog(), QStringList{"GET /projects/100/chats"});
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>{1000});
    QCOMPARE(chatIds(vm->chatsByProjectId().value(100)), QList<qint64>{1000});
    QCOMPARE(chatIds(*f.cache->getCachedProjectChats(100)), QList<qint64>{1000});

    // A failure leaves the lists and the error alone.
    f.projects->failRequests("GET", QStringLiteral("/projects/100/chats"), 500);
    // Unlike a failed load of the project list, this one is silent: the chats already shown stay
    // and errorText is not set.
    test::wait(vm->loadProjectChats(100));
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>{1000});
    QVERIFY(vm->errorText().isEmpty());
  }

  void chatsCreatedOrDeletedElsewhere() {
    f.cache->cacheProjects({project(7, "Семь"), project(8, "Восемь")});
    f.cache->cacheProjectChats({chat(1, 7)}, 7);
    f.cache->cacheProjectChats({chat(2, 8)}, 8);
    f.projects->setProjects(QJsonArray{project(7, "Семь").toJson(), project(8, "Восемь").toJson()});
    auto vm = f.makeViewModel();
    f.projects->delayRequests("GET", QStringLiteral("/projects/7/chats"), 60'000);
    [[maybe_unused]] auto pending = vm->loadProjectChats(7);  // the page of project 7 shows its cached chats
    auto& center = NotificationCenter::defaultCenter();

    // The chat travels as a variant map. The handler reads the project from it to decide which
    // lists and which cache entry it belongs to.
    center.post(notifications::projectChatCreated, {}, {{QStringLiteral("chat"), chat(3, 7).toJson().toVariantMap()}});
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>{1});  // never inside the post
    settle();
    // A new chat goes to the front, so 3 comes before the cached 1.
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>({3, 1}));
    // The sidebar's folder of the project lists it too.
    QCOMPARE(chatIds(vm->chatsByProjectId().value(7)), QList<qint64>({3, 1}));
    center.post(notifications::projectChatCreated, {}, {{QStringLiteral("chat"), chat(4, 8).toJson().toVariantMap()}});
    settle();
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>({3, 1}));  // another project: not the open list
    QCOMPARE(chatIds(*f.cache->getCachedProjectChats(8)), QList<qint64>({4, 2}));
    QCOMPARE(chatIds(vm->chatsByProjectId().value(8)), QList<qint64>({4, 2}));
    // Ignored: a chat outside projects, a foreign value, no value.
    center.post(notifications::projectChatCreated, {}, {{QStringLiteral("chat"), chat(5, std::nullopt).toJson().toVariantMap()}});
    center.post(notifications::projectChatCreated, {}, {{QStringLiteral("chat"), QStringLiteral("x")}});
    // The id is text here, not an integer. Chat 3 is in the list at this point, so converting the
    // text would remove it; the check below shows that it stays.
    center.post(notifications::projectChatDeleted, {}, {{QStringLiteral("chatId"), QStringLiteral("3")}});
    center.post(notifications::projectChatDeleted, {}, {{QStringLiteral("chatId"), QVariant::fromValue(qint64(999))}});
    settle();
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>({3, 1}));

    // The notification carries only the chat's id. The view model has to find the project that
    // holds it and remove it from the open list, the map and the cache, leaving project 8 as it
    // was.
    center.post(notifications::projectChatDeleted, {}, {{QStringLiteral("chatId"), QVariant::fromValue(qint64(1))}});
    settle();
    QCOMPARE(chatIds(vm->projectChats()), QList<qint64>({3}));
    QCOMPARE(chatIds(*f.cache->getCachedProjectChats(7)), QList<qint64>({3}));
    QCOMPARE(chatIds(vm->chatsByProjectId().value(7)), QList<qint64>({3}));
    QCOMPARE(chatIds(vm->chatsByProjectId().value(8)), QList<qint64>({4, 2}));
  }

  void uploadAndRemoveDocuments() {
    f.projects->addProject(QStringLiteral("Документы"));
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    QTemporaryDir dir;
    // The file has no extension, so its type is application/octet-stream even though it is sent
    // under the display name report.pdf. This tells the two sources apart.
    const QString path = dir.filePath(QStringLiteral("upload-tmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4000, 'x'));
    file.close();
    f.server->clearRequests();

    // Not a file of this computer: refused with a log line only.
    test::LogCapture log;
    test::wait(vm->uploadDocument(vm->projects().at(0), QUrl(QStringLiteral("https://example.com/a.pdf")), std::nullopt));
    QVERIFY(f.server->requests().isEmpty());
    QVERIFY(log.contains(QStringLiteral("❌ [ProjectsViewModel] Cannot access security-scoped resource: https://example.com/a.pdf")));
    QVERIFY(vm->errorText().isEmpty());

    QStringList namesSeen;
    connect(vm.get(), &ProjectsViewModel::uploadingFileNameChanged, this,
            [&] { namesSeen << vm->uploadingFileNameText(); });
    test::wait(vm->uploadDocument(vm->projects().at(0), QUrl::fromLocalFile(path), QStringLiteral("report.pdf")));
    // The name is shown while the upload runs and cleared at its end, hence exactly two changes.
    QCOMPARE(namesSeen, QStringList({"report.pdf", ""}));
    // The order matters: the file goes to the storage first, its reply gives the URL that is then
    // registered with the project, and the project is read again to get the new document's record.
    QCOMPARE(f.callLog(), QStringList({"POST /storage/upload", "POST /projects/100/documents", "GET /projects/100"}));
    // The display name is the file name; the MIME type follows the file's own path.
    QCOMPARE(f.storage->uploads().at(0).filename, QStringLiteral("report.pdf"));
    QVERIFY(f.storage->uploads().at(0).request.body.contains("Content-Type: application/octet-stream\r\n"));
    QCOMPARE(vm->selectedProject()->documents->size(), 1);
    QCOMPARE(vm->selectedProject()->documents->at(0).name, QStringLiteral("report.pdf"));

    // The list's copy carries the document as well, so a page opened again
    // (built from the list) still shows it.
    QCOMPARE(vm->projects().at(0).documents->size(), 1);
    QCOMPARE(vm->projects().at(0).documents->at(0).name, QStringLiteral("report.pdf"));

    // The page follows the refreshed project; a second click while the
    // removal runs sends nothing more.
    ProjectDetailController page;
    page.setViewModel(vm.get());
    page.setProject(vm->projectFromVariant(vm->projectById(100)).value());
    QCOMPARE(page.documents()->count(), 1);
    f.server->clearRequests();
    const qint64 docId = vm->selectedProject()->documents->at(0).id;
    // Neither call is awaited, so the second arrives while the first is still running. The log
    // below must hold one DELETE and the one refresh that follows it.
    page.deleteDocument(docId);
    page.deleteDocument(docId);
    QVERIFY(test::spinUntil([&] { return page.documents()->count() == 0; }));
    QCOMPARE(f.callLog(), QStringList({"DELETE /projects/100/documents/" + QString::number(docId), "GET /projects/100"}));
    QVERIFY(vm->projects().at(0).documents->isEmpty());
    // A controller made afterwards takes its documents from the list's copy, so the removal has to
    // reach that copy as well as the selected project.
    ProjectDetailController reopened;
    reopened.setViewModel(vm.get());
    reopened.setProject(vm->projects().at(0));
    QCOMPARE(reopened.documents()->count(), 0);

    // A storage reply without a URL ends the upload with the reason.
    f.server->route("POST", QStringLiteral("/storage/upload"), [](const standin::RecordedRequest&) {
      return standin::Reply::json(R"({"message":"quota"})", 413);
    });
    namesSeen.clear();
    test::wait(vm->uploadDocument(vm->projects().at(0), QUrl::fromLocalFile(path), std::nullopt));
    // With no display name given, the file's own name is shown. It is cleared after a failure too,
    // so the page does not stay in its uploading state.
    QCOMPARE(namesSeen, QStringList({"upload-tmp", ""}));
    QCOMPARE(vm->errorText(), QStringLiteral("Не удалось загрузить файл: Не удалось прочитать ответ сервера"));
    // A file that cannot be read fails the same way, before anything is sent.
    f.server->clearRequests();
    test::wait(vm->uploadDocument(vm->projects().at(0), QUrl::fromLocalFile(dir.filePath("missing.pdf")), std::nullopt));
    QVERIFY(vm->errorText().startsWith(QStringLiteral("Не удалось загрузить файл: ")));
    QVERIFY(f.server->requests().isEmpty());

    f.projects->failRequests("DELETE", QStringLiteral("/projects/100/documents/\\d+"), 500);
    test::wait(vm->deleteDocument(vm->projects().at(0), 12345));
    QCOMPARE(vm->errorText(), QStringLiteral("Failed to delete document"));
  }

  // A file larger than the machine's memory (sparse: it takes no disk) is
  // refused by its size, with a Russian message, before a byte is read or sent.
  void aFileLargerThanMemoryIsRefused() {
    f.projects->addProject(QStringLiteral("Документы"));
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    QTemporaryDir dir;
    // Physical pages times page size gives the memory in bytes: 4,194,304 pages of 4096 bytes are
    // 16 GiB, for which the file below becomes 17 GiB. Whatever the machine, the file is over 1
    // GiB and so above the 512 MB named in the message.
    const qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGE_SIZE));
    QFile huge(dir.filePath(QStringLiteral("huge.pdf")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    // Growing the file writes no data. Where the file system refuses such a size, the test is
    // skipped instead of failing.
    if (!huge.resize(memory + (qint64(1) << 30))) QSKIP("this file system keeps no sparse files");
    huge.close();
    f.server->clearRequests();
    QStringList namesSeen;
    connect(vm.get(), &ProjectsViewModel::uploadingFileNameChanged, this,
            [&] { namesSeen << vm->uploadingFileNameText(); });
    test::wait(vm->uploadDocument(vm->projects().at(0), QUrl::fromLocalFile(huge.fileName()), std::nullopt));
    QCOMPARE(vm->errorText(), QStringLiteral("Не удалось загрузить файл: файл больше 512 МБ"));
    QVERIFY(f.server->requests().isEmpty());
    // The refusal may come before the name is set or may only clear it, but the file's name must
    // never have been shown as uploading.
    QVERIFY(namesSeen.isEmpty() || namesSeen == QStringList{QString()});
  }

  // What an organization switch does to every list, whichever reply is still
  // on its way when it happens: nothing of the old organization is shown or
  // filed under the new one.
  void organizationSwitchInterleavings_data() {
    QTest::addColumn<QString>("delayed");
    QTest::newRow("nothing in flight") << QString();
    QTest::newRow("project list in flight") << QStringLiteral("/projects");
    QTest::newRow("project chats in flight") << QStringLiteral("/projects/100/chats");
    QTest::newRow("one project in flight") << QStringLiteral("/projects/100");
  }
  void organizationSwitchInterleavings() {
    QFETCH(QString, delayed);
    f.projects->addProject(QStringLiteral("Личный"));  // 100
    f.chat->addChat(QStringLiteral("личный чат"), QStringLiteral("gpt-4o"), 100);
    f.projects->addProject(QStringLiteral("Командный"), QStringLiteral("abc"));  // 101
    auto vm = f.makeViewModel();
    // These three calls fill the list, the chats and the selected project first, so that finding
    // the lists empty after the switch means something.
    test::wait(vm->loadProjects(false));
    test::wait(vm->loadProjectChats(100));
    test::wait(vm->loadProject(100));

    if (!delayed.isEmpty()) f.projects->delayRequests("GET", delayed, 300);
    bool oldDone = false;
    // A named lambda: the coroutine reads its captures through the closure,
    // which must outlive the task (a temporary closure ends with the statement).
    auto inFlightBody = [&]() -> QCoro::Task<void> {
      // For the row with nothing in flight no branch matches, so the body ends at once and oldDone
      // is already true.
      if (delayed == QLatin1String("/projects")) co_await vm->loadProjects(true);
      else if (delayed == QLatin1String("/projects/100/chats")) co_await vm->loadProjectChats(100);
      else if (delayed == QLatin1String("/projects/100")) co_await vm->loadProject(100);
      oldDone = true;
    };
    // The task starts here and sends its request before the organization changes on the next line.
    // In the other order the request would already belong to the new organization and there would
    // be no late reply to test.
    auto inFlight = inFlightBody();
    ProjectsFixture::setOrganization(QStringLiteral("abc"));
    // The new organization is set before this is posted, because handlers that start loading look
    // up the current one.
    NotificationCenter::defaultCenter().post(notifications::organizationDidChange);
    settle();
    // Emptied at once; the selected project stays.
    QVERIFY(vm->projects().isEmpty() || names(vm->projects()) == QStringList{"Командный"});
    QVERIFY(vm->projectChats().isEmpty());
    QVERIFY(vm->chatsByProjectId().isEmpty());
    QCOMPARE(vm->selectedProject()->id, 100);
    // Waits for both sides: the old call has finished with its late reply, and the new
    // organization's list is loaded. Checking sooner could miss an old reply that overwrites the
    // new list.
    QVERIFY(test::spinUntil([&] { return oldDone && !vm->isLoading() && !vm->projects().isEmpty(); }, 5000));
    test::deliverQueued();

    QCOMPARE(names(vm->projects()), QStringList{"Командный"});
    QVERIFY(vm->projectChats().isEmpty());
    QVERIFY(vm->chatsByProjectId().isEmpty());
    QCOMPARE(vm->selectedProject()->id, 100);
    // The late reply is dropped quietly; it belongs to the old organization and is no error for
    // the user.
    QVERIFY(vm->errorText().isEmpty());
    QCOMPARE(names(*f.cache->getCachedProjects()), QStringList{"Командный"});
    // The cache is still read as the new organization here: chats of project 100 must not have
    // been filed under it.
    QVERIFY(!f.cache->getCachedProjectChats(100));
    ProjectsFixture::setOrganization(std::nullopt);
    // Back without an organization, the personal list is still in the cache, so the switch neither
    // erased it nor overwrote it with the new organization's.
    QCOMPARE(names(*f.cache->getCachedProjects()), QStringList{"Личный"});
  }

  void createSheetForm() {
    auto vm = f.makeViewModel();
    CreateProjectForm form;
    form.setViewModel(vm.get());
    QVERIFY(!form.canSave());
    form.setDescription(QStringLiteral("только описание"));
    QVERIFY(!form.canSave());
    // Whitespace alone is no name: spaces and line breaks are trimmed before the name is tested.
    form.setName(QStringLiteral(" \n "));
    QVERIFY(!form.canSave());
    form.setName(QStringLiteral("  Отчёты \n"));
    QVERIFY(form.canSave());
    form.setDescription(QStringLiteral("   "));
    QSignalSpy created(&form, &CreateProjectForm::created);
    QVERIFY(test::wait(form.create()));
    QCOMPARE(created.count(), 1);
    // The name is sent trimmed, but the description goes as typed, so its three spaces are kept.
    // Only an empty description is left out, as the next creation shows.
    const char* json2 = R"({"name":"Отчёты","description":"   "})";
    QCOMPARE(ProjectsFixture::bodyOf(f.server->requests().last()),
             QJsonDocument::fromJson(json2).object());
    QCOMPARE(vm->projects().at(0).name, QStringLiteral("Отчёты"));

    form.setDescription(QString());
    test::wait(form.create());
    const char* json3 = R"({"name":"Отчёты"})";
    QCOMPARE(ProjectsFixture::bodyOf(f.server->requests().last()), QJsonDocument::fromJson(json3).object());

    // A failed creation keeps what was typed and the sheet open.
    f.projects->failRequests("POST", QStringLiteral("/projects"), 500);
    form.setDescription(QStringLiteral("d"));
    QVERIFY(!test::wait(form.create()));
    // Still 2, from the two creations that succeeded: the failed one does not emit created.
    QCOMPARE(created.count(), 2);
    // The name is kept with its spaces and line break, exactly as typed, although it is sent
    // trimmed.
    QCOMPARE(form.name(), QStringLiteral("  Отчёты \n"));
    QCOMPARE(form.description(), QStringLiteral("d"));
    QVERIFY(form.canSave() && !form.isSaving());
  }

  void instructionsSheetForm() {
    const QJsonObject stored = f.projects->addProject(QStringLiteral("Отчёты"), std::nullopt,
                                                      {{QStringLiteral("instructions"), QStringLiteral("Кратко")}});
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    ProjectInstructionsForm form;
    form.setViewModel(vm.get());
    form.setProject(vm->projects().at(0));
    QCOMPARE(form.text(), QStringLiteral("Кратко"));
    QVERIFY(!form.hasChanges());
    // The text is compared exactly: one added space counts as a change, and typing the old text
    // back removes it.
    form.setText(QStringLiteral("Кратко "));
    QVERIFY(form.hasChanges());
    form.setText(QStringLiteral("Кратко"));
    QVERIFY(!form.hasChanges());
    QCOMPARE(form.tokenEstimate(), 1);

    // Emptying clears them on the service.
    form.setText(QString());
    QVERIFY(form.hasChanges());
    QSignalSpy saved(&form, &ProjectInstructionsForm::saved);
    const auto updated = test::wait(form.save());
    QCOMPARE(saved.count(), 1);
    // An empty text is sent as "" and not left out, unlike an empty description at creation. In an
    // update, a missing field means no change, so leaving it out would keep the old instructions.
    const char* json4 = R"({"instructions":""})";
    QCOMPARE(ProjectsFixture::bodyOf(f.server->requests().last()), QJsonDocument::fromJson(json4).object());
    QCOMPARE(updated->instructions, std::optional<QString>(QString()));

    // The page shows what the sheet saved.
    ProjectDetailController page;
    page.setViewModel(vm.get());
    page.setProject(project(100, "Отчёты"));
    // The signal's first argument is the updated project as a variant map, which the page takes
    // over without a request of its own.
    page.applyUpdatedProject(saved.at(0).at(0).toMap());
    QVERIFY(!page.hasInstructions());

    f.projects->failRequests("PATCH", QStringLiteral("/projects/100"), 500);
    form.setText(QStringLiteral("Новые"));
    QVERIFY(!test::wait(form.save()));
    QCOMPARE(saved.count(), 1);
    QCOMPARE(form.text(), QStringLiteral("Новые"));
    // The failed save leaves the stored text as the point of comparison, so the form still has
    // changes and can be saved again.
    QVERIFY(form.hasChanges());
  }

  void pageChatsAndLinks() {
    f.projects->addProject(QStringLiteral("P"));
    const QJsonObject a = f.chat->addChat(QStringLiteral("Первый"), QStringLiteral("gpt-4o"), 100);
    f.chat->addChat(QStringLiteral("Второй"), QStringLiteral("gpt-4o"), 100);
    SystemClock serviceClock(0.01);
    // Declared before the page that keeps a pointer to it, so it is destroyed after the page.
    ChatService chatService(*f.client, std::make_unique<WebSocketChatTransportFactory>(), serviceClock);
    auto vm = f.makeViewModel();
    test::wait(vm->loadProjects(false));
    ProjectDetailController page;
    page.setChatService(&chatService);
    page.setViewModel(vm.get());
    page.setProject(vm->projects().at(0));
    test::wait(vm->loadProjectChats(100));
    QCOMPARE(vm->projectChats().size(), 2);

    // The list has the newest chat first, so last() is "Первый", the one added first. The deletion
    // below relies on this when it expects that chat's id.
    test::wait(page.renameChat(vm->projectChats().last(), QString()));  // an empty name goes as typed
    QCOMPARE(vm->projectChats().last().name, QString());

    QList<qint64> deleted;
    QObject context;
    NotificationCenter::defaultCenter().observe(notifications::projectChatDeleted, &context,
                                                [&](const Notification& n) { deleted << n.userInfo.value("chatId").toLongLong(); });
    f.chat->addChat(QStringLiteral("x"));
    Chat missing = vm->projectChats().first();
    missing.id = 424242;
    test::wait(page.deleteChat(missing));  // refused by the service: no notification
    QVERIFY(deleted.isEmpty());
    test::wait(page.deleteChat(vm->projectChats().last()));
    QCOMPARE(deleted, QList<qint64>{a.value(QStringLiteral("id")).toInteger()});
    QCOMPARE(vm->projectChats().size(), 1);

    // Links open only over http(s); drops upload only local files.
    QVERIFY(ProjectDetailController::mayOpenDocument(QUrl(QStringLiteral("https://files/a.pdf"))));
    QVERIFY(ProjectDetailController::mayOpenDocument(QUrl(QStringLiteral("http://files/a.pdf"))));
    // The check goes by scheme: a local file, a script, a mail address and ftp are refused, and so
    // is plain text, which has no scheme at all.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "not a link", "ftp://h/a"})
      QVERIFY2(!ProjectDetailController::mayOpenDocument(QUrl(QString::fromLatin1(bad))), bad);
    QTemporaryDir dir;
    QFile local(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("hello");
    local.close();
    // Of the three, the web address and the directory are passed over and the regular file is
    // taken, so the result is 1. The call returns before the upload ends, which is why the page
    // still reports uploading on the next line.
    QCOMPARE(page.uploadDroppedFiles({QUrl(QStringLiteral("https://example.com/a.pdf")), QUrl::fromLocalFile(dir.path()),
                                      QUrl::fromLocalFile(local.fileName())}),
             1);
    QVERIFY(page.isUploadingFile());
    QVERIFY(test::spinUntil([&] { return !page.isUploadingFile(); }));
    QCOMPARE(f.storage->uploads().size(), 1);
    QCOMPARE(page.documents()->count(), 1);  // the page follows the refreshed project
  }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included here, after the class.
ZORVA_TEST_MAIN(ProjectsViewModelTest)
#include "tst_projects_viewmodel.moc"
