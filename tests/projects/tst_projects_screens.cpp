// The projects section loaded in a test window against the loopback stand-in:
// the list (search, empty state, create sheet), the project page (files with
// the token bar, instructions card, chats, new chat in the project), the way
// back, keyboard use, and screenshots of the list and the page in light and
// dark and at a small window size (build/screenshots/projects-*.png).
#include "support/TestSupport.h"
#include "ProjectsTestSupport.h"
#include "chat/ChatService.h"
#include "chat/ChatTransport.h"
#include "chat/GenerationStateManager.h"
#include "chatviewmodel/ChatViewModel.h"
#include "platform/Appearance.h"
#include "support/QuickTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be named in the executable. Otherwise the linker may leave them out,
// and the import in show() would not find its module.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)

using namespace zorva;

namespace {

// Visible items only: hidden parts of a screen keep their names.
QQuickItem* findItem(QQuickItem* from, const QString& name) {
  // Stopping at a hidden item skips its whole branch. An item that is missing, not built yet or
  // hidden gives the same nullptr, which is why the tests poll for it with spinUntil.
  if (!from->isVisible()) return nullptr;
  // The first match in tree order wins. Where a name occurs twice, as "createButton" does on the
  // list and in its sheet, the search has to start from a narrower root.
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (auto* found = findItem(child, name)) return found;
  return nullptr;
}

// All rows carry the same object name, so they are gathered first and told apart later by their
// "name" property.
void collectRows(QQuickItem* from, QList<QQuickItem*>& out) {
  if (from->objectName() == QLatin1String("projectRow") && from->isVisible()) out << from;
  for (QQuickItem* child : from->childItems()) collectRows(child, out);
}

// Gives nullptr until the view has built the row. The pointer belongs to a live delegate, so look
// it up again after the list has changed rather than keeping it.
QQuickItem* projectRow(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> rows;
  collectRows(root, rows);
  for (QQuickItem* row : rows)
    if (row->property("name").toString() == name) return row;
  return nullptr;
}

QStringList visibleTexts(QQuickItem* from) {
  QStringList out;
  if (!from->isVisible()) return out;
  const QVariant text = from->property("text");
  // Only Text items count. Controls also have a "text" property and would repeat their label, and
  // what is typed into an input field is not a shown text in this sense.
  if (from->inherits("QQuickText") && text.isValid() && !text.toString().isEmpty()) out << text.toString();
  for (QQuickItem* child : from->childItems()) out << visibleTexts(child);
  return out;
}

}  // namespace

using test::click;
using test::typeText;

// Every test gets its own server, services and view models from init(), and builds its window with
// show(). Input goes through the window, and results are read from the item tree, the view models
// and the server's request log.
class ProjectsScreensTest : public QObject {
  Q_OBJECT

  test::ProjectsFixture f;
  // Used by the chat service alone. The chat view model and the generation state run on the
  // fixture's clock.
  SystemClock serviceClock{0.01};
  // The objects refer to each other without owning: the backend uses the service, and the chat
  // view model gets plain pointers to the backend and the generation state. Each must outlive
  // those that use it, which cleanup() sees to.
  std::unique_ptr<ChatService> chatService;
  std::unique_ptr<ChatServiceBackend> backend;
  std::unique_ptr<GenerationStateManager> generationState;
  std::unique_ptr<ProjectsViewModel> vm;
  std::unique_ptr<ChatViewModel> chats;
  std::unique_ptr<QQmlEngine> engine;
  std::unique_ptr<QQuickWindow> window;

  // The tests rely on this order: the first project gets id 100, the second 101, and the first
  // document 500. The token counts add up to 18 400 + 9 150 + 0 = 27 550, the sum the page must
  // show.
  void seed() {
    const QJsonObject research = f.projects->addProject(
        QStringLiteral("Исследование рынка"), std::nullopt,
        {{QStringLiteral("description"), QStringLiteral("Конкуренты, цены и отзывы")},
         {QStringLiteral("instructions"), QStringLiteral("Отвечай кратко.")}});
    const qint64 id = research.value(QStringLiteral("id")).toInteger();
    f.projects->addDocument(id, QStringLiteral("Отчёт за квартал.pdf"), QStringLiteral("application/pdf"), 2'450'000, 18'400);
    f.projects->addDocument(id, QStringLiteral("Цены.json"), QStringLiteral("application/json"), 36'200, 9'150);
    f.projects->addDocument(id, QStringLiteral("Заметка.txt"), QStringLiteral("text/plain"), 14, 0);
    // This project is left without files, instructions and chats, so its page shows the hints.
    f.projects->addProject(QStringLiteral("Отпуск в Италии"));
    f.chat->addChat(QStringLiteral("Сравнение тарифов"), QStringLiteral("gpt-4o"), id);
    f.chat->addChat(QString(), QStringLiteral("gpt-4o"), id);
  }

  void show(int width = 900, int height = 640) {
    // The old window goes before its engine is replaced, since its objects and bindings live in
    // that engine.
    window.reset();
    engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(engine.get());
    // The outer window stands in for the application's: it counts the section's signals and keeps
    // each opened project as "id:name", so a test can read afterwards what the section asked for.
    component.setData(R"(
      import QtQuick
      import Zorva.Projects
      Window {
        id: w
        visible: true
        required property var projectsViewModel
        required property var chatViewModel
        property int chatRequests: 0
        // What the window's own choice of project hears.
        property var opened: []
        property int listRequests: 0
        ProjectsSection {
          objectName: "section"
          anchors.fill: parent
          focus: true
          projectsViewModel: w.projectsViewModel
          chatViewModel: w.chatViewModel
          onChatSectionRequested: w.chatRequests++
          onProjectOpened: (projectId, name) => w.opened.push(projectId + ":" + name)
          onListRequested: w.listRequests++
        }
      })",
                      QUrl(QStringLiteral("qrc:/tst/Projects.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // Required properties must have their values at creation, so they are passed here and not set
    // afterwards. The casts to QObject* give the variants a type QML can read.
    QObject* object = component.createWithInitialProperties(
        {{QStringLiteral("projectsViewModel"), QVariant::fromValue(static_cast<QObject*>(vm.get()))},
         {QStringLiteral("chatViewModel"), QVariant::fromValue(static_cast<QObject*>(chats.get()))}});
    QVERIFY2(object, qPrintable(component.errorString()));
    // The component hands the root object to its caller, and from here on the unique_ptr owns it.
    window.reset(qobject_cast<QQuickWindow*>(object));
    window->resize(width, height);
    // Clicks, focus and grabbed pictures need a window that is really shown, so no test goes on
    // before that.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  }

  // The overlay is itself a child of the content item, so the fields of an open sheet are found
  // here too, such as "projectNameField".
  QQuickItem* item(const char* name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
  QQuickItem* section() const { return item("section"); }
  // Sheets and alerts are popups: their objects hang off the view, their items off the overlay.
  QObject* popup(const char* name) const { return window->findChild<QObject*>(QString::fromLatin1(name)); }
  // A popup that can't be found counts as closed. Waiting for !isOpen() therefore proves something
  // only after the same name has been seen open.
  bool isOpen(const char* name) const { return popup(name) && popup(name)->property("opened").toBool(); }
  // Gives nullptr for an unknown popup, and findItem() and visibleTexts() don't check for it. Wait
  // for isOpen() before passing the result on.
  QQuickItem* popupContent(const char* name) const {
    return popup(name) ? popup(name)->property("contentItem").value<QQuickItem*>() : nullptr;
  }

  void screenshot(const QString& name) {
    QVERIFY(test::saveSettledScreenshot(window.get(), test::screenshotDir(), QStringLiteral("projects-") + name));
  }

  // Needs the list on screen with exactly the two seeded projects. It returns only when the page
  // and its chats are there, because the chats arrive in a request of their own.
  void openFirstProject() {
    QVERIFY(test::spinUntil([&] { return item("projectList") && vm->projects().size() == 2; }));
    QQuickItem* row = nullptr;
    // A row can exist before it has been laid out. A click is aimed by the row's size, so both
    // sides must be above zero first.
    QVERIFY(test::spinUntil([&] {
      row = projectRow(window->contentItem(), QStringLiteral("Исследование рынка"));
      return row && row->width() > 0 && row->height() > 0;
    }));
    click(row);
    QVERIFY(test::spinUntil([&] { return item("projectDetailView") != nullptr; }));
    QVERIFY(test::spinUntil([&] { return vm->projectChats().size() == 2; }));
    // The chats' rows are built.
    QVERIFY(test::spinUntil([&] { return visibleTexts(window->contentItem()).contains(QStringLiteral("Сравнение тарифов")); }));
  }

 private Q_SLOTS:
  // Set once before any window exists, so all screens and screenshots use the same font.
  void initTestCase() { QGuiApplication::setFont(QFont(QStringLiteral("Inter"), 10)); }

  void init() {
    // The server starts first: seeding needs it, and the client and cache used below come from the
    // fixture.
    QVERIFY(f.start());
    seed();
    chatService = std::make_unique<ChatService>(*f.client, std::make_unique<WebSocketChatTransportFactory>(), serviceClock);
    backend = std::make_unique<ChatServiceBackend>(*chatService);
    generationState = std::make_unique<GenerationStateManager>(UserDefaults::standard(), f.clock);
    // The view model receives plain pointers. What they point to stays in this class and in the
    // fixture until cleanup().
    ChatViewModel::Dependencies deps;
    deps.backend = backend.get();
    deps.clock = &f.clock;
    deps.api = f.client.get();
    deps.cache = f.cache.get();
    deps.generationState = generationState.get();
    chats = std::make_unique<ChatViewModel>(deps);
    // Creating the view model must not load anything yet. The list test expects a single GET
    // /projects, sent when the section appears.
    vm = f.makeViewModel();
  }
  // Users go before what they use: the window and its engine first, as their bindings read the
  // view models, then the view models, the backend, the service and at last the server.
  void cleanup() {
    window.reset();
    engine.reset();
    vm.reset();
    chats.reset();
    generationState.reset();
    backend.reset();
    chatService.reset();
    f.stop();
    // The appearance is shared by the whole process, so a scheme forced by one screenshot row
    // would otherwise colour the next test.
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void listSearchesAndCreates() {
    show();
    QVERIFY(test::spinUntil([&] { return vm->projects().size() == 2; }));
    QVERIFY(test::spinUntil([&] { return item("projectList") && item("projectList")->property("count").toInt() == 2; }));
    // The count in the view model and in the list can be right before the delegates exist, so the
    // texts are waited for separately.
    QVERIFY(test::spinUntil([&] { return visibleTexts(window->contentItem()).contains(QStringLiteral("Отпуск в Италии")); }));
    QStringList texts = visibleTexts(window->contentItem());
    QVERIFY(texts.contains(QStringLiteral("Проекты")));
    QVERIFY(texts.contains(QStringLiteral("Исследование рынка")));
    QVERIFY(texts.contains(QStringLiteral("Конкуренты, цены и отзывы")));
    QVERIFY(texts.contains(QStringLiteral("Отпуск в Италии")));
    QCOMPARE(f.callLog(), QStringList{"GET /projects"});  // loaded on appearance, once

    auto* search = item("projectSearchField");
    QVERIFY(search);
    // Setting the property filters just as typing would. The query is lower case and the name
    // starts with a capital, so this also covers the match without case.
    search->setProperty("text", QStringLiteral("отпуск"));
    QVERIFY(test::spinUntil([&] { return !visibleTexts(item("projectList")).contains(QStringLiteral("Исследование рынка")); }));
    // Read from the list alone, so that no text elsewhere on the screen can affect the result.
    texts = visibleTexts(item("projectList"));
    QVERIFY(!texts.contains(QStringLiteral("Исследование рынка")));
    QVERIFY(texts.contains(QStringLiteral("Отпуск в Италии")));
    // The list holds the matches alone: no row is built for the others.
    search->setProperty("text", QStringLiteral("zzz"));
    QVERIFY(test::spinUntil([&] { return item("projectList")->property("count").toInt() == 0; }));
    search->setProperty("text", QString());
    QVERIFY(test::spinUntil([&] { return item("projectList")->property("count").toInt() == 2; }));

    // Keyboard: Tab reaches "Создать", Return opens the sheet with the name
    // field focused; "Создать" works once a name is typed; Escape closes.
    click(item("createButton"));
    QVERIFY(test::spinUntil([&] { return isOpen("createProjectSheet"); }));
    QVERIFY(test::spinUntil([&] { return item("projectNameField") && item("projectNameField")->hasActiveFocus(); }));
    // The search starts inside the sheet because the list behind it has a button of the same name.
    // With no name typed yet, the one in the sheet is disabled.
    QVERIFY(!findItem(popupContent("createProjectSheet"), QStringLiteral("createButton"))->isEnabled());
    typeText(window.get(), QStringLiteral("  Sad  "));
    QTest::keyClick(window.get(), Qt::Key_Return);  // Return in the field creates nothing (below)
    // This only shows that nothing was added at once. A request sent by Return would take effect
    // later, so the count of POST requests further down settles it.
    QCOMPARE(vm->projects().size(), 2);
    QQuickItem* create = findItem(popupContent("createProjectSheet"), QStringLiteral("createButton"));
    QVERIFY(create && create->isEnabled());
    screenshot(QStringLiteral("create-sheet"));
    click(create);
    QVERIFY(test::spinUntil([&] { return vm->projects().size() == 3; }));
    // The new project stands first, and the spaces typed around the name are gone.
    QCOMPARE(vm->projects().at(0).name, QStringLiteral("Sad"));
    QVERIFY(test::spinUntil([&] { return !isOpen("createProjectSheet"); }));
    // The button's request is the only one: one sent by Return would be before it.
    QCOMPARE(f.callLog().filter(QStringLiteral("POST /projects")).size(), 1);

    // No projects at all: the invitation.
    f.projects->setProjects({});
    // The change was made on the server, so the screen learns of it only through a new load.
    vm->refreshProjects(true);
    QVERIFY(test::spinUntil([&] { return item("projectsEmptyState") != nullptr; }));
    texts = visibleTexts(window->contentItem());
    QVERIFY(texts.contains(QStringLiteral("Нет проектов")));
    QVERIFY(!item("projectSearch"));  // no search field without projects
    screenshot(QStringLiteral("empty"));
  }

  void projectPage() {
    show();
    openFirstProject();
    // Opening from the list tells the window which project is open; going
    // back to the list tells it none is.
    QCOMPARE(window->property("opened").toStringList(), QStringList{"100:Исследование рынка"});
    QCOMPARE(window->property("listRequests").toInt(), 0);
    click(item("backToProjectsButton"));
    QVERIFY(test::spinUntil([&] { return item("projectList") && item("projectList")->isVisible(); }));
    QCOMPARE(window->property("listRequests").toInt(), 1);
    openFirstProject();
    const QStringList texts = visibleTexts(window->contentItem());
    // The sizes follow from the seed: 2 450 000 bytes give "2,5 МБ" and 36 200 give "36 КБ". A
    // single file's count is not grouped, "18400 ток.", but the total on the bar is, "27 550".
    for (const char* expected : {"Файлы", "Отчёт за квартал.pdf", "2,5 МБ", "18400 ток.", "Цены.json", "36 КБ", "14 байт",
                                 "27 550 / 5.0M токенов", "Инструкции", "Настроены", "Чаты", "Сравнение тарифов",
                                 "Новый чат"})
      QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!texts.contains(QStringLiteral("Нет файлов. Добавьте PDF, документы или изображения.")));
    // The chats are the last thing the page asks for, after the project itself.
    QCOMPARE(f.callLog().last(), QStringLiteral("GET /projects/100/chats"));

    // All files, with the confirmation before a removal.
    click(item("allFilesButton"));
    QVERIFY(test::spinUntil([&] { return isOpen("filesSheet"); }));
    QVERIFY(visibleTexts(popupContent("filesSheet")).contains(QStringLiteral("9150 токенов")));
    // Sizes as the page gives them.
    for (const char* size : {"2,5 МБ", "36 КБ", "14 байт"})
      QVERIFY2(visibleTexts(popupContent("filesSheet")).contains(QString::fromUtf8(size)), size);
    screenshot(QStringLiteral("files-sheet"));
    // Each file has a button of this name and the first one found belongs to the first file, the
    // PDF. The alert's text confirms that before anything is removed.
    click(findItem(popupContent("filesSheet"), QStringLiteral("sheetDeleteButton")));
    QVERIFY(test::spinUntil([&] { return isOpen("deleteFileAlert"); }));
    QVERIFY(visibleTexts(popupContent("deleteFileAlert"))
                .contains(QStringLiteral("Файл «Отчёт за квартал.pdf» будет удалён из проекта.")));
    screenshot(QStringLiteral("delete-file-alert"));
    click(findItem(popupContent("deleteFileAlert"), QStringLiteral("alertActionButton")));
    QVERIFY(test::spinUntil([&] { return !visibleTexts(popupContent("filesSheet")).contains(QStringLiteral("Отчёт за квартал.pdf")); }));
    // The removal is followed by a fresh load of the project and by nothing else. 500 is the id of
    // the first seeded document.
    QCOMPARE(f.callLog().mid(f.callLog().size() - 2),
             QStringList({"DELETE /projects/100/documents/500", "GET /projects/100"}));
    click(findItem(popupContent("filesSheet"), QStringLiteral("closeButton")));
    QVERIFY(test::spinUntil([&] { return !isOpen("filesSheet"); }));
    QVERIFY(!visibleTexts(window->contentItem()).contains(QStringLiteral("Отчёт за квартал.pdf")));

    // Back to the list by Escape.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return item("projectList") != nullptr; }));

    // The second project has no files and no chats: the hints and a new chat.
    click(projectRow(window->contentItem(), QStringLiteral("Отпуск в Италии")));
    QVERIFY(test::spinUntil([&] { return item("newChatButton") != nullptr; }));
    const QStringList empty = visibleTexts(window->contentItem());
    QVERIFY(empty.contains(QStringLiteral("Нет файлов. Добавьте PDF, документы или изображения.")));
    QVERIFY(empty.contains(QStringLiteral("Добавить инструкции")));
    QVERIFY(empty.contains(QStringLiteral("Чатов пока нет")));
    // Without files there is nothing to add up, so the bar is left out instead of being shown at
    // zero.
    QVERIFY(!item("tokenBar"));
    // There is no wait after this click: the request for the chat section and the project of the
    // new chat must both be set by the time the click has been handled.
    click(item("newChatButton"));
    QCOMPARE(window->property("chatRequests").toInt(), 1);
    QCOMPARE(chats->activeProjectId(), std::optional<qint64>(101));
    QCOMPARE(chats->activeProjectNameText(), QStringLiteral("Отпуск в Италии"));
  }

  // Tab reaches "Создать" and the rows in reading order; Return acts,
  // Escape closes the sheet and leaves a project's page.
  void keyboard() {
    show();
    QVERIFY(test::spinUntil([&] { return projectRow(window->contentItem(), QStringLiteral("Отпуск в Италии")); }));
    // Starts from wherever the focus is and gives up after 12 presses, so an unreachable item
    // fails the check instead of looping for ever. A target that already has the focus needs no
    // press.
    auto tabTo = [&](QQuickItem* target) {
      for (int i = 0; i < 12 && !target->hasActiveFocus(); ++i) QTest::keyClick(window.get(), Qt::Key_Tab);
      return target->hasActiveFocus();
    };
    QVERIFY(tabTo(item("createButton")));
    // visualFocus is true only when the focus came from the keyboard, so this checks that the
    // focus ring shows and not just that keys arrive.
    QVERIFY(item("createButton")->property("visualFocus").toBool());
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return isOpen("createProjectSheet"); }));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !isOpen("createProjectSheet"); }));
    // Closing the sheet with Escape must not create a project.
    QCOMPARE(vm->projects().size(), 2);

    QVERIFY(tabTo(projectRow(window->contentItem(), QStringLiteral("Исследование рынка"))));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return item("projectDetailView") != nullptr; }));
    QVERIFY(tabTo(item("addFileButton")));
    // Tabbing goes on from the file button, so the card has to come after it within the same 12
    // presses.
    QVERIFY(tabTo(item("instructionsCard")));
    QTest::keyClick(window.get(), Qt::Key_Return);
    QVERIFY(test::spinUntil([&] { return isOpen("instructionsSheet"); }));
    // Two Escapes with different receivers: the first closes the sheet, the second leaves the
    // page. The wait between them keeps the second from reaching a sheet that is still open.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return !isOpen("instructionsSheet"); }));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(test::spinUntil([&] { return item("projectList") != nullptr; }));
  }

  void instructionsSheetFromThePage() {
    show();
    openFirstProject();
    click(item("instructionsCard"));
    QVERIFY(test::spinUntil([&] { return isOpen("instructionsSheet"); }));
    QQuickItem* sheet = popupContent("instructionsSheet");
    QQuickItem* save = findItem(sheet, QStringLiteral("saveButton"));
    // The field opens with the saved text, and as long as nothing differs from it there is nothing
    // to save.
    QVERIFY(!save->isEnabled());
    QVERIFY(visibleTexts(sheet).contains(QStringLiteral(
        "Укажите, как ИИ должен вести себя и отвечать во всех чатах проекта «Исследование рынка».")));
    // No click into the field comes first, so the sheet must open with the focus there and the
    // cursor at the end. The saved body below shows the text appended, not inserted at the front.
    typeText(window.get(), QStringLiteral(" Да."));
    QVERIFY(test::spinUntil([&] { return save->isEnabled(); }));
    // "Отвечай кратко. Да." has 19 characters, and 19 / 4 rounded down is 4.
    QVERIFY(visibleTexts(sheet).contains(QStringLiteral("~4 токенов")));
    click(save);
    QVERIFY(test::spinUntil([&] { return !isOpen("instructionsSheet"); }));
    const char* json1 = R"({"instructions":"Отвечай кратко. Да."})";
    // The sheet may close only once the update has been sent, and that must be the last request.
    // Its body holds the instructions alone; name and description are left out because they did
    // not change.
    QCOMPARE(test::ProjectsFixture::bodyOf(f.server->requests().last()),
             QJsonDocument::fromJson(json1).object());
  }

  // The row names become part of the picture's file name, so "dark" gives projects-list-dark.
  // Renaming a row renames its files.
  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(900, 640);
    QTest::newRow("dark") << true << QSize(900, 640);
    QTest::newRow("small") << false << QSize(560, 420);
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    // Forced before the window is built, so the first frame already has the right colours.
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    show(size.width(), size.height());
    const QString suffix = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(test::spinUntil([&] { return vm->projects().size() == 2; }));
    screenshot(QStringLiteral("list-") + suffix);
    // A point 3 pixels in from the lower right corner shows bare background, which proves that the
    // scheme reached the window and not just the setting.
    QCOMPARE(window->grabWindow().pixelColor(size.width() - 3, size.height() - 3).name(),
             dark ? QStringLiteral("#181818") : QStringLiteral("#ffffff"));
    openFirstProject();
    screenshot(QStringLiteral("detail-") + suffix);
    // Where the open page has no create button, the instructions card is clicked instead. The wait
    // below accepts either sheet for the same reason.
    click(item("createButton") ? item("createButton") : item("instructionsCard"));
    QVERIFY(test::spinUntil([&] { return isOpen("createProjectSheet") || isOpen("instructionsSheet"); }));
    screenshot(QStringLiteral("sheet-") + suffix);
  }
};

ZORVA_GUI_TEST_MAIN(ProjectsScreensTest)
#include "tst_projects_screens.moc"
