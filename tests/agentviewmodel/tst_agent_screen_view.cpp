// The agent section's screen and its side panel, loaded from their QML over
// a real agent view model (the stand-in runtime, real session store), the
// runtime updater against the loopback service: the states it chooses, what
// a conversation shows, the chips, the panel's tabs, the keyboard, and
// screenshots in both appearances.
#include "support/TestSupport.h"
#include "AgentViewModelTestSupport.h"

#include "agent/AgentUpdater.h"
#include "agentviewmodel/AgentMessageContent.h"
#include "agentviewmodel/AgentScreen.h"
#include "agentviewmodel/AgentSidebarModel.h"
#include "agentviewmodel/AgentWindowWorkspace.h"
#include "platform/Appearance.h"
#include "AgentService.h"
#include "StandInServer.h"
#include "support/QuickTestSupport.h"
#include "support/WebEngineTestSupport.h"

#include <QAbstractItemModelTester>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace zorva;
using namespace zorva::test;
using standin::StandInServer;

namespace {

// What the screen reads of the window: its agent workspace.
class HostController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* agent READ agent CONSTANT)
 public:
  explicit HostController(QObject* agent) : agent_(agent) {}
  QObject* agent() const { return agent_; }

 private:
  QObject* agent_;
};

const char* kHost = R"(
import QtQuick
import QtQuick.Window
import Zorva.Ui
import Zorva.Agent
Window {
    id: window
    width: 1100
    height: 760
    visible: true
    color: ZorvaColor.background
    property QtObject controller
    property QtObject updater
    property QtObject sessionStore
    property bool showPanel: false
    Row {
        anchors.fill: parent
        AgentView {
            objectName: "screenUnderTest"
            width: window.showPanel ? parent.width - 360 : parent.width
            height: parent.height
            controller: window.controller
            updater: window.updater
            sessionStore: window.sessionStore
        }
        AgentSidebarView {
            objectName: "panelUnderTest"
            visible: window.showPanel
            width: 360
            height: parent.height
            controller: window.controller
        }
    }
}
)";

StoredAgentMessage storedMessage(const QString& role, const QString& text, std::optional<double> duration = {},
                                 QList<StoredToolCall> calls = {}) {
  StoredAgentMessage m;
  m.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  m.role = role;
  m.text = text;
  m.duration = duration;
  m.timestamp = QDateTime::currentDateTimeUtc();
  if (!calls.isEmpty()) m.toolCalls = calls;
  return m;
}

StoredToolCall storedCall(const QString& name, const QString& input, const QString& output, double duration,
                          bool complete = true) {
  return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name, input, output, duration, complete};
}

bool shown(QQuickItem* item) { return item && item->isVisible() && item->width() > 0 && item->height() > 0; }

QStringList texts(QQuickItem* from, const QString& name) {
  QStringList out;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == name && item->isVisible()) out << item->property("text").toString();
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(from);
  return out;
}

QList<QQuickItem*> items(QQuickItem* from, const QString& name) {
  QList<QQuickItem*> out;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (item->objectName() == name && item->isVisible()) out << item;
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(from);
  return out;
}

}  // namespace

class AgentScreenViewTest : public QObject {
  Q_OBJECT

  StandInServer server;
  standin::AgentService* service = nullptr;
  std::unique_ptr<AgentViewModelFixture> f;
  std::unique_ptr<AgentProcessManager> processes;
  std::unique_ptr<AgentUpdater> updater;
  // The updater's changes from its making on (the screen's look at the runtime among them).
  std::unique_ptr<QSignalSpy> updaterChanges;
  std::unique_ptr<AgentWindowWorkspace> workspace;
  std::unique_ptr<HostController> controller;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  AgentViewModel& vm() { return workspace->viewModel(); }
  // The first item of that name that is shown (hidden copies are skipped).
  QQuickItem* find(const QString& name) {
    const QList<QQuickItem*> found = items(window->contentItem(), name);
    return found.isEmpty() ? findInWindow(window, name) : found.first();
  }
  AgentScreen* screen() { return find(QStringLiteral("screenUnderTest"))->property("screen").value<AgentScreen*>(); }

  // The screen over a runtime the updater has looked at (installed: the stand-in bundle).
  void load(bool lookAtRuntime, AgentSessionStore* store = nullptr) {
    AgentUpdater::Options options;
    options.versionURL = server.apiBaseURL() + QStringLiteral("/agent/version");
    options.processManager = processes.get();
    options.progressIntervalMs = 20;
    updater = std::make_unique<AgentUpdater>(options);
    if (lookAtRuntime) wait(updater->refreshLocalVersion());
    updaterChanges = std::make_unique<QSignalSpy>(updater.get(), &AgentUpdater::stateChanged);
    workspace = std::make_unique<AgentWindowWorkspace>(f->dependencies(), nullptr);
    controller = std::make_unique<HostController>(workspace.get());
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller.get())},
                                  {QStringLiteral("updater"), QVariant::fromValue<QObject*>(updater.get())},
                                  {QStringLiteral("sessionStore"),
                                   QVariant::fromValue<QObject*>(store ? store : f->sessions.get())}});
    engine->loadData(kHost);
    QVERIFY(!engine->rootObjects().isEmpty());
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }

  // A stored conversation in a session of its own, made active.
  QString storeConversation() {
    const AgentSession s = f->sessions->createSession(std::nullopt);
    f->sessions->addMessage(s.id, storedMessage("user", "Найди **TODO** в проекте"));
    f->sessions->addMessage(
        s.id, storedMessage("assistant", "Нашёл два места.\nNO_REPLY", 12.34,
                            {storedCall("exec", "grep -rn TODO .", "src/a.cpp:3: // TODO\nsrc/b.cpp:9: // TODO", 0.42),
                             storedCall("edit", "src/a.cpp", "-old\n+new", 0),
                             storedCall("Read", "README.md", "", 1.0)}));
    // Shown from the store: another session first, then this one again.
    f->sessions->createSession(std::nullopt);
    f->sessions->setActiveSessionId(s.id);
    return s.id;
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(server.listen()); }

  void init() {
    server.clearRoutes();
    service = &standin::installAgentService(server);
    service->version.insert(QStringLiteral("zudovada"), QStringLiteral("2027.1.0"));
    f = std::make_unique<AgentViewModelFixture>();
    processes = std::make_unique<AgentProcessManager>([]() -> QCoro::Task<bool> { co_return true; });
  }

  void cleanup() {
    engine.reset();
    window = nullptr;
    controller.reset();
    workspace.reset();
    updaterChanges.reset();
    updater.reset();
    processes.reset();
    f.reset();
    Appearance::shared().setForcedScheme(Appearance::Scheme::System);
  }

  void setupInstallsAndShowsTheFailure() {
    // No runtime in place: setup, with neither banner nor chips nor list.
    QVERIFY(QFile::remove(AgentPaths::agentDirectory() + QStringLiteral("/node")));
    load(false);
    QTRY_VERIFY(shown(find("agentSetup")));
    QVERIFY(!shown(find("agentConversation")));
    QVERIFY(!shown(find("agentSetupError")));
    // Without a runtime nothing asks for updates. The screen decides as soon
    // as its look at the runtime's files is in: a check would be under way.
    QTRY_VERIFY(!updaterChanges->isEmpty());
    QVERIFY(!updater->isCheckingForUpdates());
    QCOMPARE(service->versionRequests, 0);

    // The stand-in serves no bundle: the install fails after its download.
    click(find("installAgentButton"));
    QVERIFY(shown(find("agentInstalling")));
    QCOMPARE(find("agentInstallText")->property("text").toString(), QString("Подготовка..."));
    QCOMPARE(find("agentInstallPercent")->property("text").toString(), QString("0%"));
    QVERIFY(!find("agentInstallBar")->property("indeterminate").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("agentSetup")), 20000);
    // A first installation says so, with the reason in Russian.
    QCOMPARE(find("agentSetupError")->property("text").toString(),
             QString("Не удалось установить агента: сервер загрузки ответил ошибкой"));
    QVERIFY(shown(find("agentSetupError")));
    // Coming back to the screen looks again and keeps the failure in view.
    screen()->appear();
    wait(updater->refreshLocalVersion());
    QVERIFY(shown(find("agentSetupError")));
  }

  // An unreadable history is told above whatever state the screen is in,
  // setup and installing included, until it is closed.
  void theHistoryNoticeShowsInEveryState() {
    QVERIFY(QFile::remove(AgentPaths::agentDirectory() + QStringLiteral("/node")));
    const QString brokenPath = AgentPaths::agentDirectory() + QStringLiteral("/other/sessions.json");
    QDir().mkpath(QFileInfo(brokenPath).absolutePath());
    writeText(brokenPath, "[{\"id\": ");
    AgentSessionStore broken(brokenPath, *f->folders, f->clock);
    load(false, &broken);
    QTRY_VERIFY(shown(find("agentSetup")));
    QTRY_VERIFY(shown(find("agentHistoryNotice")));
    QVERIFY(find("agentHistoryNoticePath")->property("text").toString().startsWith("Файл сохранён как " + brokenPath +
                                                                                   ".unreadable-"));
    click(find("installAgentButton"));
    QVERIFY(shown(find("agentInstalling")));
    QVERIFY(shown(find("agentHistoryNotice")));
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("agentSetupError")), 20000);
    QVERIFY(shown(find("agentHistoryNotice")));
    // The notice sits above the screen's own content.
    QVERIFY(find("agentHistoryNotice")->mapToScene(QPointF(0, 0)).y() <
            find("installAgentButton")->mapToScene(QPointF(0, 0)).y());
    click(find("agentHistoryNoticeClose"));
    QTRY_VERIFY(!shown(find("agentHistoryNotice")));
    QVERIFY(broken.keptUnreadableFile().isEmpty());
  }

  void bannerChipsAndWelcomeInOrder() {
    load(true);
    // Appearing looked for updates: the offered version differs from the installed one.
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("agentUpdateBanner")), 10000);
    QVERIFY(service->versionRequests > 0);
    QCOMPARE(find("agentVersionSummary")->property("text").toString(), QString("ZudoVada неизвестно -> 2027.1.0"));
    QVERIFY(shown(find("agentWelcome")));
    QVERIFY(!shown(find("agentMessageList")));

    // A run of another session goes on in the background: one chip.
    const QString busy = vm().sessionId();
    f->env.home.writeScenario(scenario({step("waitForSignal", true)}), busy);
    vm().setCurrentInput(QStringLiteral("долгая задача"));
    wait(vm().sendMessage());
    QTRY_VERIFY(vm().isGenerating(busy));
    const AgentSession other = f->sessions->createSession(std::nullopt);
    QTRY_COMPARE(vm().sessionId(), other.id);
    QTRY_VERIFY(shown(find("agentBackgroundTasks")));
    QCOMPARE(texts(find("agentBackgroundTasks"), "chipLabel"), QStringList{"Агент работает"});
    QTRY_VERIFY(shown(find("agentWelcome")));

    // From the top: banner, chips, welcome.
    auto top = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); };
    QVERIFY(top(find("agentUpdateBanner")) < top(find("agentBackgroundTasks")));
    QVERIFY(top(find("agentBackgroundTasks")) < top(find("agentWelcome")));

    // The chip opens its session; its chip goes, and its messages show.
    click(find("backgroundChip"));
    QTRY_COMPARE(vm().sessionId(), busy);
    QTRY_VERIFY(!shown(find("agentBackgroundTasks")));
    QTRY_VERIFY(shown(find("agentMessageList")));
    wait(vm().stop());
  }

  void updateRunsFromTheBannerIntoTheInstallingState() {
    load(true);
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("updateAgentButton")), 10000);
    click(find("updateAgentButton"));
    // An update replaces the whole conversation, banner and chips included.
    QVERIFY(shown(find("agentInstalling")));
    QVERIFY(!shown(find("agentConversation")));
    // The failed update leaves the installed runtime: back to the conversation,
    // the banner saying why, also after the check that coming back runs.
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("agentConversation")), 20000);
    QTRY_VERIFY(shown(find("agentUpdateError")));
    QCOMPARE(find("agentUpdateError")->property("text").toString(),
             QString("Не удалось обновить агента: сервер загрузки ответил ошибкой"));
    const int checks = service->versionRequests;
    screen()->appear();
    QTRY_VERIFY(service->versionRequests > checks && !updater->isCheckingForUpdates());
    QVERIFY(shown(find("agentUpdateError")));
    // The next attempt starts clean.
    click(find("updateAgentButton"));
    QVERIFY(screen()->updateError().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("agentUpdateError")), 20000);
  }

  void aStoredConversationShowsItsMessages() {
    storeConversation();
    load(true);
    QTRY_VERIFY(shown(find("agentMessageList")));
    QTRY_COMPARE(texts(find("agentMessageList"), "userText"), QStringList{"Найди **TODO** в проекте"});
    // Tool calls first, then the text; labels by the inline table.
    QTRY_COMPARE(texts(find("agentMessageList"), "toolCallLabel"),
                 (QStringList{"Ran command", "Edited file", "Read file"}));
    QCOMPARE(texts(find("agentMessageList"), "toolCallDuration"), (QStringList{"0.4s", "1.0s"}));
    QCOMPARE(texts(find("agentMessageList"), "workedText"), QStringList{"Работал 12.3с"});
    QVERIFY(shown(find("copyReplyButton")));
    QVERIFY(!shown(find("streamingStatus")));

    // A finished call with output opens below its row; one without output does not.
    QList<QQuickItem*> headers = items(find("agentMessageList"), "toolCallHeader");
    QCOMPARE(headers.size(), 3);
    click(headers[0]);
    QTRY_COMPARE(texts(find("agentMessageList"), "toolCallOutputText"),
                 QStringList{"src/a.cpp:3: // TODO\nsrc/b.cpp:9: // TODO"});
    click(headers[2]);
    QCOMPARE(texts(find("agentMessageList"), "toolCallOutputText").size(), 1);
  }

  void aStreamingReplyShowsWhatTheAgentDoes() {
    load(true);
    const QString session = vm().sessionId();
    f->env.home.writeScenario(
        scenario({transcriptToolCall("t1", "call-1", "exec"), step("waitForSignal", true)}), session);
    vm().setCurrentInput(QStringLiteral("собери проект"));
    wait(vm().sendMessage());
    QTRY_VERIFY_WITH_TIMEOUT(shown(find("streamingStatus")), 10000);
    QTRY_COMPARE(texts(find("streamingStatus"), "statusText"), QStringList{"Выполнение команды"});
    QVERIFY(texts(find("streamingStatus"), "statusClock").value(0).startsWith("0:0"));
    QCOMPARE(texts(find("agentMessageList"), "toolCallLabel"), QStringList{"Ran command"});
    QVERIFY(!shown(find("copyReplyButton")));
    // The composer's button stops the run.
    QTRY_COMPARE(find("agentSendStop")->property("isStop").toBool(), true);
    click(find("agentSendStop"));
    QTRY_VERIFY_WITH_TIMEOUT(!vm().isGenerating(session), 10000);
    QTRY_VERIFY(!shown(find("streamingStatus")));
  }

  // What a streaming reply's row and the tasks list hold, as the transcript
  // comes in and once the run ends: events in order while it streams (an
  // empty text event shows nothing), then every call followed by the text.
  void aReplysRowsFollowTheStreamThenSettle() {
    load(true);
    const QString session = vm().sessionId();
    const QJsonObject result = step(
        "transcript", QJsonObject{{"type", "message"},
                                  {"id", "r1"},
                                  {"message", QJsonObject{{"role", "toolResult"},
                                                          {"toolCallId", "c1"},
                                                          {"toolName", "exec"},
                                                          {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "ok"}}}},
                                                          {"details", QJsonObject{{"durationMs", 1500}}}}}});
    f->env.home.writeScenario(scenario({transcriptText("t1", "Смотрю."), transcriptToolCall("t2", "c1", "exec"), result,
                                        transcriptText("t3", "NO_REPLY"), transcriptToolCall("t4", "c2", "read"),
                                        step("waitForSignal", true)}),
                              session);
    AgentMessageContent reply;
    reply.setViewModel(&vm());
    reply.setRow(1);
    AgentSidebarModel panel;
    panel.setViewModel(&vm());
    QAbstractItemModelTester bodyTester(reply.body(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester tasksTester(panel.tasks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    vm().setCurrentInput(QStringLiteral("посмотри"));
    wait(vm().sendMessage());

    auto column = [](QAbstractItemModel* model, const QByteArray& role) {
      const int r = model->roleNames().key(role);
      QStringList out;
      for (int i = 0; i < model->rowCount(); ++i) out << model->index(i, 0).data(r).toString();
      return out;
    };
    QTRY_COMPARE_WITH_TIMEOUT(column(reply.body(), "label"), (QStringList{"", "Ran command", "Read file"}), 10000);
    QCOMPARE(column(reply.body(), "text"), (QStringList{"Смотрю.", "", ""}));
    QCOMPARE(column(reply.body(), "durationText"), (QStringList{"", "1.5s", ""}));
    QVERIFY(reply.isStreaming());
    QCOMPARE(reply.statusText(), QString("Чтение файла"));
    QVERIFY(!reply.showCopy());
    QCOMPARE(column(panel.tasks(), "title"), (QStringList{"Running", "", "Completed", ""}));
    QCOMPARE(column(panel.tasks(), "toolName"), (QStringList{"", "read", "", "exec"}));
    QCOMPARE(panel.completedToolCallCount(), 1);

    wait(vm().stop());
    QTRY_VERIFY(!reply.isStreaming());
    QCOMPARE(column(reply.body(), "kind"), (QStringList{"tool", "tool", "text"}));
    QCOMPARE(column(reply.body(), "text"), (QStringList{"", "", "Смотрю."}));
    QVERIFY(reply.showCopy());
    QVERIFY(reply.workedText().startsWith("Работал "));
    QVERIFY(!reply.hasStatus());
  }

  // A run that ends at the bottom of a long conversation: what the end adds
  // (the "Работал" line and the copy button) is scrolled into view above the
  // composer, as the transcript keeps its end in view.
  void aFinishedRunsEndIsInView() {
    const QString session = storeConversation();
    QString longText;
    for (int line = 0; line < 30; ++line) longText += QStringLiteral("Строка %1 длинного ответа.\n\n").arg(line);
    for (int i = 0; i < 3; ++i) f->sessions->addMessage(session, storedMessage("assistant", longText, 1.0));
    load(true);
    QQuickItem* list = find("agentMessageList");
    QTRY_VERIFY(shown(list));
    QTRY_VERIFY(list->property("contentHeight").toDouble() > 2 * list->height());

    const QString answer = longText + QStringLiteral("Готово.");
    f->env.home.writeScenario(scenario({transcriptText("t1", answer)}), session);
    vm().setCurrentInput(QStringLiteral("ещё раз"));
    wait(vm().sendMessage());
    QTRY_VERIFY_WITH_TIMEOUT(!vm().isGenerating(session), 10000);

    // The place in the list's viewport of the lowest shown copy: the run's own.
    const auto placeInList = [&](const QString& name) {
      QRectF lowest;
      for (QQuickItem* item : items(list, name)) {
        const QRectF place = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
        if (lowest.isNull() || place.y() > lowest.y()) lowest = place;
      }
      return lowest;
    };
    const QRectF viewport(0, 0, list->width(), list->height());
    const auto where = [&](const QString& name) {
      QString text;
      QDebug(&text) << name << placeInList(name) << "in" << viewport << "contentY" << list->property("contentY")
                    << "contentHeight" << list->property("contentHeight");
      return text;
    };
    for (const QString& name : {QStringLiteral("workedText"), QStringLiteral("copyReplyButton"), QStringLiteral("bottom")})
      QTRY_VERIFY2(viewport.contains(placeInList(name)), qPrintable(where(name)));
  }

  // Files chosen for the composer go with the task: the agent is told their
  // paths, the user's message shows them, and the composer is empty again.
  void theComposersFilesGoWithTheTask() {
    load(true);
    QTemporaryDir files;
    const QString notes = files.path() + QStringLiteral("/заметки.md");
    const QString picture = files.path() + QStringLiteral("/a b.png");
    for (const QString& path : {notes, picture}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("x");
    }
    // A folder and a remote address are not files to hand over; a file twice is one.
    screen()->addFiles({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(files.path()),
                        QUrl(QStringLiteral("https://example.com/a.png")), QUrl::fromLocalFile(picture),
                        QUrl::fromLocalFile(notes)});
    QTRY_COMPARE(screen()->attachments()->count(), 2);
    QTRY_VERIFY(shown(find("agentComposerFiles")));
    QVERIFY(screen()->canSend());

    const QString session = vm().sessionId();
    f->env.home.writeScenario(scenario({transcriptText("t1", "Прочитал")}), session);
    vm().setCurrentInput(QStringLiteral("прочитай"));
    click(find("agentSendStop"));
    QTRY_VERIFY_WITH_TIMEOUT(!vm().isGenerating(session) && vm().messages().size() == 2, 15000);
    QCOMPARE(screen()->attachments()->count(), 0);
    const auto stored = f->stored(session);
    QVERIFY(stored && !stored->messages.isEmpty());
    const QList<AgentAttachment> sent = stored->messages.first().attachments.value_or(QList<AgentAttachment>());
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).localPath, notes);
    QCOMPARE(sent.at(0).mimeType, QString("text/markdown"));
    QCOMPARE(sent.at(1).localPath, picture);
    QCOMPARE(sent.at(1).iconName(), QString("photo"));
    const QString told = QJsonDocument(f->env.home.calls().last()).toJson();
    QVERIFY(told.contains(notes) && told.contains(picture));
    QTRY_COMPARE(items(find("agentMessageList"), "attachmentChip").size(), 2);
  }

  void thePanelsTabsListCallsAndKeepTheirItems() {
    load(true);
    window->setProperty("showPanel", true);
    QQuickItem* panel = find("panelUnderTest");
    workspace->setSidebarTab(AgentSidebarTab::Tasks);
    QTRY_VERIFY(shown(find("tasksEmpty")));
    QCOMPARE(texts(panel, "emptyText"), QStringList{"Задачи появятся когда агент начнёт работу"});
    workspace->setSidebarTab(AgentSidebarTab::Plan);
    QTRY_COMPARE(texts(panel, "emptyText"), QStringList{"План появится когда агент начнёт планировать задачу"});

    // A stored session with finished calls: one "Completed" group, in order.
    const QString id = storeConversation();
    QTRY_COMPARE(vm().sessionId(), id);
    workspace->setSidebarTab(AgentSidebarTab::Tasks);
    QTRY_COMPARE(texts(panel, "tasksSection"), QStringList{"COMPLETED"});
    QCOMPARE(texts(panel, "sidebarCallName"), (QStringList{"exec", "edit", "Read"}));
    QCOMPARE(texts(panel, "sidebarCallDuration"), (QStringList{"0.4s", "1.0s"}));
    QCOMPARE(panel->property("panel").value<QObject*>()->property("completedToolCallCount").toInt(), 3);

    // Hidden tabs stay built: the terminal is the same item after a round trip.
    QQuickItem* terminal = find("agentTerminal");
    workspace->setSidebarTab(AgentSidebarTab::Terminal);
    QTRY_VERIFY(shown(find("terminalPanel")));
    workspace->setSidebarTab(AgentSidebarTab::Git);
    QTRY_VERIFY(!shown(find("terminalPanel")));
    QVERIFY(!find("terminalPanel")->isEnabled() || !find("terminalPanel")->isVisible());
    workspace->setSidebarTab(AgentSidebarTab::Terminal);
    QTRY_COMPARE(find("agentTerminal"), terminal);
  }

  void theComposerWorksFromTheKeyboard() {
    load(true);
    window->requestActivate();
    QTRY_VERIFY(window->isActive());
    QQuickItem* field = find("agentComposerField");
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    typeText(window, QStringLiteral("ls"));
    QCOMPARE(vm().currentInput(), QString("ls"));
    // A text handed in (a starter prompt) is continued at its end.
    vm().setCurrentInput(QStringLiteral("Составь план"));
    typeText(window, QStringLiteral(" сейчас"));
    QCOMPARE(vm().currentInput(), QStringLiteral("Составь план сейчас"));
    vm().setCurrentInput(QStringLiteral("ls"));
    // From the field, Tab reaches the composer's controls in reading order, each with its ring.
    const QStringList walk = tabWalk(window, 4);
    QCOMPARE(walk, (QStringList{"agentAttachButton", "agentModelMenuButton", "thinkingDepthMenuButton", "agentSendStop"}));
    // Ctrl+Shift+M opens the agent's model menu; Escape closes it.
    field->forceActiveFocus();
    auto opened = [&] { return find("agentModelMenuButton")->property("menu").value<QObject*>()->property("opened").toBool(); };
    QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(opened());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!opened());
    // Return in the field sends; the text leaves the field.
    field->forceActiveFocus();
    f->env.home.writeScenario(scenario({transcriptText("t1", "Готово")}), vm().sessionId());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(vm().currentInput(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!vm().isGenerating(), 15000);
  }

  void screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(1100, 760);
    QTest::newRow("dark") << true << QSize(1100, 760);
    // The window at its minimum (800 by 600) less the sidebar column: the screen beside the panel.
    QTest::newRow("dark-minimum") << true << QSize(660, 600);
    QTest::newRow("light-minimum") << false << QSize(660, 600);
  }
  void screenshots() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    storeConversation();
    load(true);
    window->setProperty("showPanel", true);
    workspace->setSidebarTab(AgentSidebarTab::Tasks);
    window->resize(size);
    QTRY_VERIFY(shown(find("agentMessageList")));
    QTRY_COMPARE(find("screenUnderTest")->width(), size.width() - 360.0);
    QTRY_COMPARE(find("screenUnderTest")->height(), double(size.height()));
    // The composer's controls stay whole, in order and inside its box: the
    // menus' names are cut short before anything runs under the send button.
    const auto sceneRect = [](QQuickItem* it) { return it->mapRectToScene(QRectF(0, 0, it->width(), it->height())); };
    const QRectF box = sceneRect(find("agentComposerBox"));
    double lastRight = box.left();
    for (const char* name : {"agentAttachButton", "agentModelMenuButton", "thinkingDepthMenuButton", "agentSendStop"}) {
      QQuickItem* control = find(QString::fromLatin1(name));
      QVERIFY2(shown(control), name);
      const QRectF r = sceneRect(control);
      QVERIFY2(r.left() >= lastRight - 0.5 && r.right() <= box.right() + 0.5,
               qPrintable(QStringLiteral("%1 %2..%3 after %4 in %5").arg(name).arg(r.left()).arg(r.right()).arg(lastRight).arg(box.right())));
      lastRight = r.right();
    }
    // Both menus' names were looked at, each in its own button.
    QStringList menusWalked;
    for (QQuickItem* label : items(find("agentComposerBox"), QStringLiteral("menuButtonLabel"))) {
      const QRectF r = sceneRect(label);
      const QRectF button = sceneRect(label->parentItem()->parentItem());
      QVERIFY2(r.left() >= button.left() - 0.5 && r.right() <= button.right() + 0.5, qPrintable(label->property("text").toString()));
      QQuickItem* menu = label;
      while (menu && !menu->objectName().endsWith(QLatin1String("MenuButton"))) menu = menu->parentItem();
      menusWalked << (menu ? menu->objectName() : QString());
    }
    menusWalked.sort();
    QCOMPARE(menusWalked, (QStringList{"agentModelMenuButton", "thinkingDepthMenuButton"}));
    QVERIFY(saveSettledScreenshot(window, test::screenshotDir(), QStringLiteral("agent-screen-") + QTest::currentDataTag()));
  }

  // The failures told on the screen: the history notice over setup with a
  // failed first installation, and over a banner with a failed update.
  void failureScreenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("installed");
    QTest::newRow("setup-light") << false << false;
    QTest::newRow("setup-dark") << true << false;
    QTest::newRow("banner-light") << false << true;
    QTest::newRow("banner-dark") << true << true;
  }
  void failureScreenshots() {
    QFETCH(bool, dark);
    QFETCH(bool, installed);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    if (!installed) QVERIFY(QFile::remove(AgentPaths::agentDirectory() + QStringLiteral("/node")));
    const QString brokenPath = AgentPaths::agentDirectory() + QStringLiteral("/other/sessions.json");
    QDir().mkpath(QFileInfo(brokenPath).absolutePath());
    writeText(brokenPath, "[{\"id\": ");
    AgentSessionStore broken(brokenPath, *f->folders, f->clock);
    load(installed, &broken);
    QTRY_VERIFY(shown(find("agentHistoryNotice")));
    QTRY_VERIFY_WITH_TIMEOUT(shown(find(installed ? "updateAgentButton" : "installAgentButton")), 10000);
    click(find(installed ? "updateAgentButton" : "installAgentButton"));
    QTRY_VERIFY_WITH_TIMEOUT(shown(find(installed ? "agentUpdateError" : "agentSetupError")), 20000);
    QVERIFY(saveSettledScreenshot(window, test::screenshotDir(),
                                  QStringLiteral("agent-screen-failure-") + QTest::currentDataTag()));
  }
};

ZORVA_WEBENGINE_TEST_MAIN(AgentScreenViewTest)
#include "tst_agent_screen_view.moc"
