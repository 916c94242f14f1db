// The send pipeline end to end against the stand-in runtime: what the runtime
// is told, what the screen shows, what the session store keeps, and which
// process a stop ends.
#include "AgentViewModelTestSupport.h"
#include "agentviewmodel/AgentCompletionNotifier.h"
#include "agentviewmodel/AgentWindowWorkspace.h"
#include "platform/DesktopNotifications.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>

#include <QFileInfo>

using namespace zorva;
using namespace zorva::test;

namespace {

// Returns the argument that follows the first match of the option. The loop stops one short of the
// end, so an option standing last has no value and, like a missing one, gives a null string. In
// ["-m", "text"] a search for "-m" matches at 0 and returns "text".
QString argumentAfter(const QJsonObject& call, const QString& option) {
  const QJsonArray argv = call.value(QStringLiteral("argv")).toArray();
  for (qsizetype i = 0; i + 1 < argv.size(); ++i)
    if (argv.at(i).toString() == option) return argv.at(i + 1).toString();
  return {};
}

// The name is cut from the path without reading the disk, so "/data/a b.txt" gives "a b.txt".
AgentAttachment file(const QString& path) {
  return AgentAttachment::make(QFileInfo(path).fileName(), path, QStringLiteral("text/plain"), 12);
}

}  // namespace

class AgentSendTest : public QObject {
  Q_OBJECT
  std::unique_ptr<AgentViewModelFixture> f;

 private Q_SLOTS:
  // Qt Test calls this before each test function and again before each data row, so counters such
  // as provisionCalls and composerCleared don't carry over from one row to the next.
  void init() { f = std::make_unique<AgentViewModelFixture>(); }
  // Runs even when a QVERIFY has returned early from the test body, so a failed test still takes
  // its fixture down before the next one is built.
  void cleanup() { f.reset(); }

  // The files column says how many of the two sample files are attached, counted from the front.
  // The runText column is the exact text expected after "-m".
  void sendsTextWithAttachmentsAndStoresTheReply_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("runText");
    QTest::newRow("text alone") << "  Сделай отчёт \n" << 0 << "Сделай отчёт";
    // The typed text comes first, then one empty line, then the bracketed list with a path on each
    // line. A path with a space in it stands unquoted.
    QTest::newRow("text and two files") << "Сделай отчёт" << 2
                                        << "Сделай отчёт\n\n[Прикреплённые файлы:\n- /data/a b.txt\n- /data/c.txt\n]";
    // With no text left after trimming, the list starts at once, without the empty line that would
    // otherwise part the two.
    QTest::newRow("blank text and one file") << "   " << 1 << "[Прикреплённые файлы:\n- /data/a b.txt\n]";
  }
  void sendsTextWithAttachmentsAndStoresTheReply() {
    QFETCH(QString, typed);
    QFETCH(int, files);
    QFETCH(QString, runText);
    const AgentSession session = f->openNewSession();
    // The scenario is filed under the session's id, so the session has to be opened first and the
    // scenario written before the send. The pause splits the reply in two, so the final text must
    // be joined from pieces that arrive apart.
    f->env.home.writeScenario(scenario({transcriptText(QStringLiteral("r1"), QStringLiteral("Готово: ")),
                                        step("pauseMs", 50), transcriptText(QStringLiteral("r2"), QStringLiteral("отчёт"))}),
                              session.id);
    // mid(0, files) takes the front of the list: 0 gives an empty list, 1 the path with the space,
    // 2 both.
    const QList<AgentAttachment> attached =
        QList<AgentAttachment>{file(QStringLiteral("/data/a b.txt")), file(QStringLiteral("/data/c.txt"))}.mid(0, files);
    f->composerFiles = attached;
    f->send(typed);

    // From here to the wait, the checks look at the state just after the send, with the run still
    // going: the composer is already empty, and the reply has its row before its text is complete.
    QVERIFY(f->vm->isGenerating());
    QCOMPARE(f->vm->currentInput(), QString());
    QCOMPARE(f->composerCleared, 1);
    QCOMPARE(f->vm->messages().size(), 2);
    // The screen shows what was typed, trimmed, and not the longer text given to the runtime. In
    // the blank row this is an empty text with one attachment.
    QCOMPARE(f->vm->messages().at(0).text, typed.trimmed());
    QCOMPARE(f->vm->messages().at(0).attachments, attached);
    QVERIFY(f->vm->messages().at(1).isStreaming);
    QVERIFY(f->waitUntilIdle(session.id));

    // The reply is filled in at index 1, where the streaming row was, so no third message appears.
    const AgentMessage reply = f->vm->messages().at(1);
    QCOMPARE(reply.text, QStringLiteral("Готово: отчёт"));  // the transcript alone: no second copy
    QVERIFY(!reply.isStreaming);
    // The duration is optional, so its presence is tested before it is read.
    QVERIFY(reply.duration && *reply.duration > 0);
    const QList<QJsonObject> calls = f->env.home.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(argumentAfter(calls.first(), QStringLiteral("-m")), runText);
    QCOMPARE(argumentAfter(calls.first(), QStringLiteral("--session-id")), session.id);

    const auto stored = f->stored(session.id);
    QVERIFY(stored);
    QCOMPARE(stored->messages.size(), 2);
    QCOMPARE(stored->messages.at(0).role, QStringLiteral("user"));
    QCOMPARE(stored->messages.at(0).text, typed.trimmed());
    // A stored message without files has no attachment list at all, rather than an empty one.
    QCOMPARE(stored->messages.at(0).attachments.has_value(), files > 0);
    QCOMPARE(stored->messages.at(1).role, QStringLiteral("assistant"));
    QCOMPARE(stored->messages.at(1).text, reply.text);
    QCOMPARE(stored->messages.at(1).duration, reply.duration);
    // Comparing with an optional tells a key that was never written from one written as false.
    QCOMPARE(f->env.defaults.boolean(AgentViewModel::activatedKey), std::optional<bool>(true));
    QCOMPARE(f->env.defaults.string(AgentModelSelection::selectedModelKey), QStringLiteral("deepseek-v4-flash"));
    QVERIFY(f->completions.isEmpty());  // ended on screen: no notification
  }

  // Blank text stops a send just when no file is attached; the row with blank text and one file
  // above does go out. Zero provision calls show that the check comes before any preparation.
  void nothingToSendDoesNothing() {
    f->openNewSession();
    f->send(QStringLiteral(" \n\t"));
    QCOMPARE(f->provisionCalls, 0);
    QVERIFY(f->vm->messages().isEmpty());
    QVERIFY(!f->vm->isGenerating());
  }

  void provisioningFailureShowsTwoMessagesAndStoresNothing() {
    const AgentSession session = f->openNewSession();
    f->provisionFailure = AgentProvisionError::Kind::notAuthenticated;
    // The capture has to exist before the send, since the line it looks for is logged during it.
    test::LogCapture log;
    f->composerFiles = {file(QStringLiteral("/data/c.txt"))};
    f->send(QStringLiteral("Привет"));
    QCOMPARE(f->vm->messages().size(), 2);
    QCOMPARE(f->vm->messages().at(0).text, QStringLiteral("Привет"));
    QCOMPARE(f->vm->messages().at(0).attachments.size(), 1);
    // The failure takes the place of the reply: a fixed opening, then the text for this kind of
    // error.
    QCOMPARE(f->vm->messages().at(1).text,
             QStringLiteral("Не удалось подготовить агента: Не удалось авторизоваться — требуется вход в аккаунт"));
    QVERIFY(!f->vm->messages().at(1).isStreaming);
    QVERIFY(!f->vm->isGenerating());
    // The composer is emptied although the send failed; the text and the file remain in the
    // message on screen.
    QCOMPARE(f->vm->currentInput(), QString());
    QCOMPARE(f->composerCleared, 1);
    QVERIFY(f->stored(session.id)->messages.isEmpty());
    // A send that works writes this key, so a failed first send must leave it absent and not
    // merely false.
    QVERIFY(!f->env.defaults.contains(AgentViewModel::activatedKey));
    QVERIFY(f->configured.isEmpty());
    QVERIFY(f->env.home.calls().isEmpty());
    QVERIFY(log.contains(QStringLiteral("[AgentViewModel] Agent provision failed: ")));
  }

  // The second argument of scenario is the exit code. Both runs end with 3, and what differs is
  // whether any text came first: with text the code isn't shown, without it the code becomes the
  // reply.
  void errorAfterTextKeepsTheText() {
    const AgentSession session = f->openNewSession();
    f->env.home.writeScenario(scenario({transcriptText(QStringLiteral("r1"), QStringLiteral("Частичный ответ"))}, 3),
                              session.id);
    f->send(QStringLiteral("Вопрос"));
    QVERIFY(f->waitUntilIdle(session.id));
    QCOMPARE(f->vm->messages().at(1).text, QStringLiteral("Частичный ответ"));
    QCOMPARE(f->stored(session.id)->messages.at(1).text, QStringLiteral("Частичный ответ"));

    // With nothing before it, the error is the reply.
    f->env.home.writeScenario(scenario({}, 3), session.id);
    f->send(QStringLiteral("Ещё"));
    QVERIFY(f->waitUntilIdle(session.id));
    // The first exchange holds indexes 0 and 1 and the second holds 2 and 3, so this is the second
    // reply.
    QCOMPARE(f->vm->messages().at(3).text, QStringLiteral("Ошибка: Агент завершился с ошибкой (код 3)"));
  }

  // A runtime that dies in the middle of its work says so under what it
  // wrote, and no tool call of it is left running; one that merely exits
  // with an error keeps its text as it is.
  void aRuntimeThatDiesMidTaskSaysSo_data() {
    // The end column is the last step of the run. In the two signal rows the process is killed at
    // that step, so the exit code of 0 beside it is not reached and the signal's number is shown
    // instead: 9 for SIGKILL, 11 for SIGSEGV.
    QTest::addColumn<QJsonObject>("end");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    const QString partial = QStringLiteral("Частичный ответ");
    QTest::newRow("SIGKILL") << step("killSelf", QStringLiteral("SIGKILL")) << 0
                             << partial + QStringLiteral("\n\nОшибка: Агент завершился с ошибкой (код 9)");
    QTest::newRow("SIGSEGV") << step("killSelf", QStringLiteral("SIGSEGV")) << 0
                             << partial + QStringLiteral("\n\nОшибка: Агент завершился с ошибкой (код 11)");
    // The one-millisecond pause fills the column with a harmless step, so the run gets to its
    // normal exit with code 3.
    QTest::newRow("exit code 3") << step("pauseMs", 1) << 3 << partial;
  }

  void aRuntimeThatDiesMidTaskSaysSo() {
    QFETCH(QJsonObject, end);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    const AgentSession session = f->openNewSession();
    // The tool call is given no result, so it is still open when the process ends. The process
    // lives for another 300 ms after it, which puts the end of the run apart from the call.
    f->env.home.writeScenario(
        scenario({transcriptText(QStringLiteral("r1"), QStringLiteral("Частичный ответ")),
                  transcriptToolCall(QStringLiteral("r2"), QStringLiteral("call-1"), QStringLiteral("exec")),
                  step("pauseMs", 300), end},
                 exitCode),
        session.id);
    f->send(QStringLiteral("Собери проект"));
    QVERIFY(f->waitUntilIdle(session.id));

    const AgentMessage reply = f->vm->messages().at(1);
    QCOMPARE(reply.text, text);
    QVERIFY(!reply.isStreaming);
    // The open call is closed in all three rows, the plain exit included; just the text under the
    // reply differs between them.
    QCOMPARE(reply.toolCalls.size(), 1);
    QVERIFY(reply.toolCalls.first().isComplete);
    QCOMPARE(reply.toolCalls.first().output, QStringLiteral("Не выполнено: агент завершил работу раньше"));
    // Without this flag the loop would pass on a log that holds no tool call.
    bool logged = false;
    for (const AgentChatEvent& e : f->vm->chatEvents())
      if (e.kind == AgentChatEvent::Kind::toolCall) {
        QVERIFY(e.call.isComplete);
        logged = true;
      }
    QVERIFY(logged);
    const StoredAgentMessage stored = f->stored(session.id)->messages.at(1);
    QCOMPARE(stored.text, text);
    // The order matters: the optional list is tested first, then its size, and only then is its
    // first element read.
    QVERIFY(stored.toolCalls && stored.toolCalls->size() == 1 && stored.toolCalls->first().isComplete);
  }

  // A run goes on in its own session while another one is shown and sends:
  // each reply lands in its own session, only the background one notifies,
  // and neither session's log shows the other's stream.
  void twoSessionsAtOnceWithASwitchInBetween() {
    // A must still be running when B is opened. The test waits for A's second piece and then
    // switches within the 600 ms pause that comes before the third.
    const AgentSession a = f->openNewSession();
    f->env.home.writeScenario(
        scenario({step("stderr", QStringLiteral("диагностика А\n")),
                  transcriptText(QStringLiteral("a0"), QStringLiteral("План:\n1. Первый шаг\n\n")),
                  transcriptText(QStringLiteral("a1"), QStringLiteral("Ответ А, ")), step("pauseMs", 600),
                  transcriptText(QStringLiteral("a2"), QStringLiteral("конец А"))}),
        a.id);
    f->send(QStringLiteral("Задача А"));
    // The send has already put two messages in the list, so index 1 can be read while the text
    // grows.
    QVERIFY(spinUntil([&] { return f->vm->messages().at(1).text.endsWith(QStringLiteral("Ответ А, ")); }, 20000));

    const AgentSession b = f->sessions->createSession(std::nullopt);
    f->vm->loadSession(b);
    QVERIFY(f->vm->messages().isEmpty());
    QVERIFY(!f->vm->isGenerating());
    QVERIFY(f->vm->chatEvents().isEmpty());
    // Leaving A doesn't stop it: isGenerating() without an id speaks for the shown session, while
    // A moves to the background list.
    QCOMPARE(f->vm->backgroundGeneratingSessions().size(), 1);
    QCOMPARE(f->vm->backgroundGeneratingSessions().first().sessionId, a.id);

    f->env.home.writeScenario(scenario({step("stderr", QStringLiteral("диагностика Б\n")),
                                        transcriptText(QStringLiteral("b1"), QStringLiteral("Ответ Б"))}),
                              b.id);
    f->send(QStringLiteral("Задача Б"));
    // The wait goes by session id, so A can be awaited while B is on screen.
    QVERIFY(f->waitUntilIdle(a.id));
    QVERIFY(f->waitUntilIdle(b.id));

    QCOMPARE(f->vm->messages().size(), 2);
    QCOMPARE(f->vm->messages().at(1).text, QStringLiteral("Ответ Б"));
    // The one event is the reply, so B's own stderr line isn't in the log either.
    QCOMPARE(f->vm->chatEvents().size(), 1);
    QCOMPARE(f->vm->chatEvents().first().content, QStringLiteral("Ответ Б"));
    QCOMPARE(f->vm->planModel()->rowCount(), 0);
    QCOMPARE(f->stored(b.id)->messages.last().text, QStringLiteral("Ответ Б"));
    const QString wholeA = QStringLiteral("План:\n1. Первый шаг\n\nОтвет А, конец А");
    QCOMPARE(f->stored(a.id)->messages.last().text, wholeA);
    // Both runs have ended, yet there is one completion: B ended on screen.
    QCOMPARE(f->completions.size(), 1);
    QCOMPARE(f->completions.first().sessionId, a.id);
    QCOMPARE(f->completions.first().text, wholeA);

    // Back in A: its live list from the cache, with the whole reply.
    f->vm->loadSession(*f->stored(a.id));
    QCOMPARE(f->vm->messages().size(), 2);
    QCOMPARE(f->vm->messages().at(1).text, wholeA);
    QVERIFY(!f->vm->messages().at(1).isStreaming);
    QCOMPARE(f->vm->chatEvents().first().content, wholeA);
    // A's plan is A's own, untouched by B's send.
    const AgentPlanModel& plan = *f->vm->planModel();
    // One row comes from "1. Первый шаг", with its number removed; the heading above it and the
    // text below it are not steps.
    QCOMPARE(plan.rowCount(), 1);
    QCOMPARE(plan.data(plan.index(0), AgentPlanModel::TextRole).toString(), QStringLiteral("Первый шаг"));
  }

  // Stop ends the shown session's own process, not the one started last, and
  // keeps the partial reply with the time it ran.
  void stopEndsTheShownSessionsOwnRun() {
    const AgentSession a = f->openNewSession();
    f->env.home.writeScenario(scenario({transcriptText(QStringLiteral("a1"), QStringLiteral("Начал")),
                                        step("waitForSignal", true)}),
                              a.id);
    f->send(QStringLiteral("Долгая задача"));
    // The process reports that it is waiting through a file, which also holds its pid. That says
    // nothing about what the view model has read, so the text on screen is awaited separately.
    QVERIFY(f->waitUntilWaiting(a.id));
    QVERIFY(spinUntil([&] { return f->vm->messages().at(1).text == QStringLiteral("Начал"); }, 20000));

    const AgentSession b = f->sessions->createSession(std::nullopt);
    f->vm->loadSession(b);
    // B starts after A, so a stop that took the latest run would end B and fail the checks below.
    f->env.home.writeScenario(scenario({step("waitForSignal", true)}), b.id);
    f->send(QStringLiteral("Другая задача"));
    QVERIFY(f->waitUntilWaiting(b.id));
    const qint64 pidA = pidIn(f->waitingFile(a.id));
    const qint64 pidB = pidIn(f->waitingFile(b.id));

    // Stop acts on the shown session, so A is loaded again first, while its process still runs.
    f->vm->loadSession(*f->stored(a.id));
    QVERIFY(f->vm->isGenerating());
    test::wait(f->vm->stop());
    QVERIFY(!f->vm->isGenerating());
    // The process may vanish a little after the stop has returned, so it is polled for up to ten
    // seconds.
    QVERIFY(spinUntil([&] { return processIsGone(pidA); }, 10000));
    QVERIFY(!processIsGone(pidB));
    QVERIFY(f->vm->isGenerating(b.id));

    const AgentMessage reply = f->vm->messages().at(1);
    QCOMPARE(reply.text, QStringLiteral("Начал"));
    QVERIFY(!reply.isStreaming);
    QVERIFY(reply.duration && *reply.duration > 0);
    const StoredAgentMessage stored = f->stored(a.id)->messages.last();
    QCOMPARE(stored.text, QStringLiteral("Начал"));
    QCOMPARE(stored.duration, reply.duration);
    // A run ended by a stop sends no notification.
    QVERIFY(f->completions.isEmpty());

    // B waits for a signal and would not end by itself, so it is shown and stopped too before the
    // test finishes.
    f->vm->loadSession(*f->stored(b.id));
    test::wait(f->vm->stop());
    QVERIFY(spinUntil([&] { return processIsGone(pidB); }, 10000));
  }

  // The composer shows stop from the first step: pressing send again while
  // the first send is prepared starts nothing.
  void secondSendWhilePreparingDoesNothing() {
    const AgentSession session = f->openNewSession();
    f->env.home.writeScenario(scenario({transcriptText(QStringLiteral("r1"), QStringLiteral("Один ответ"))}),
                              session.id);
    // Provisioning now blocks until release fires, which keeps the first send in preparation for
    // as long as the test needs.
    f->holdProvisioning = true;
    f->vm->setCurrentInput(QStringLiteral("Один раз"));
    // The send starts running at the call, not at the wait below, so isGenerating() is already
    // true on the next line.
    auto first = f->vm->sendMessage();
    QVERIFY(f->vm->isGenerating());
    auto second = f->vm->sendMessage();
    QCOMPARE(f->provisionCalls, 1);
    // Typed while the first send is prepared: the next message, kept.
    f->vm->setCurrentInput(QStringLiteral("Следующий"));
    f->release.fire();
    test::wait(std::move(first));
    test::wait(std::move(second));
    QVERIFY(f->waitUntilIdle(session.id));
    QCOMPARE(f->env.home.calls().size(), 1);
    QCOMPARE(f->vm->messages().size(), 2);
    QCOMPARE(f->vm->messages().at(0).text, QStringLiteral("Один раз"));
    // A send clears the composer of its own text; here the text was replaced in the meantime, so
    // it stays.
    QCOMPARE(f->vm->currentInput(), QStringLiteral("Следующий"));
  }

  // A stop while the send is prepared calls it off: nothing shown or run.
  void stopWhilePreparingCallsTheSendOff() {
    const AgentSession session = f->openNewSession();
    f->holdProvisioning = true;
    f->vm->setCurrentInput(QStringLiteral("Передумал"));
    auto sending = f->vm->sendMessage();
    // The stop finishes while provisioning is still held. Only then is it released, so the send
    // wakes up after it was called off and must notice that.
    test::wait(f->vm->stop());
    QVERIFY(!f->vm->isGenerating());
    f->release.fire();
    test::wait(std::move(sending));
    QVERIFY(f->vm->messages().isEmpty());
    // Unlike a failed preparation, a send called off leaves the text in the composer.
    QCOMPARE(f->vm->currentInput(), QStringLiteral("Передумал"));
    QVERIFY(f->env.home.calls().isEmpty());
    QVERIFY(f->stored(session.id)->messages.isEmpty());
  }

  // The window's seams: a new session from the window (or any other view)
  // shows empty, and the list it replaces is kept under its own id.
  void theWindowsNewSessionShowsEmpty() {
    // The fixture's own view model goes first, so the window's is the one left working on these
    // sessions.
    f->vm.reset();
    AgentWindowWorkspace window(f->dependencies(), nullptr);
    AgentViewModel& vm = window.viewModel();
    const QString first = f->sessions->activeSessionId();
    QCOMPARE(vm.sessionId(), first);
    f->env.home.writeScenario(scenario({transcriptText(QStringLiteral("r1"), QStringLiteral("Ответ"))}), first);
    QSignalSpy state(&window, &AgentWorkspace::stateChanged);
    window.setCurrentInput(QStringLiteral("Вопрос"));
    // This waits for the send and not for the run, which is why the window is still generating on
    // the next line.
    test::wait(window.sendMessage());
    QVERIFY(window.isGenerating());
    QVERIFY(window.hasMessages());
    QVERIFY(spinUntil([&] { return !window.isGenerating(); }, 20000));
    QVERIFY(!state.isEmpty());

    window.createSession(std::nullopt);
    QVERIFY(vm.sessionId() != first);
    QCOMPARE(vm.sessionId(), f->sessions->activeSessionId());
    QVERIFY(!window.hasMessages());
    // The test changes the active session in the store and doesn't call loadSession; the view
    // model follows by itself and brings back both messages.
    f->sessions->setActiveSessionId(first);
    QCOMPARE(vm.messages().size(), 2);
    QCOMPARE(vm.messages().at(1).text, QStringLiteral("Ответ"));
  }

  // A click on a finished run's notification shows that run's session.
  void aNotificationClickShowsItsSession() {
    f->vm.reset();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    DesktopNotifications notifications(QDBusConnection::sessionBus());
    AgentWindowWorkspace window(f->dependencies(), new AgentCompletionNotifier(notifications, center));
    QSignalSpy opened(&window, &AgentWindowWorkspace::sessionOpenedFromNotification);
    const QString first = f->sessions->activeSessionId();
    f->sessions->addMessage(first, StoredAgentMessage{QStringLiteral("1"), QStringLiteral("user"), QStringLiteral("Вопрос"),
                                                      std::nullopt, QDateTime::currentDateTimeUtc(), {}, {}, {}, {}});
    const QString other = f->sessions->createSession(std::nullopt).id;
    // The first session is made active again, so the click has a switch to make.
    f->sessions->setActiveSessionId(first);
    QCOMPARE(window.viewModel().sessionId(), first);

    center.post(notifications::agentSessionCompleted, {}, {{QStringLiteral("sessionId"), other}});
    QCOMPARE(opened.size(), 0);  // the run's own announcement, not a click
    // The same notification and session id as before; the fromNotification entry alone makes it
    // count as a click.
    center.post(notifications::agentSessionCompleted, {},
                {{QStringLiteral("sessionId"), other}, {QStringLiteral("fromNotification"), true}});
    QCOMPARE(opened.size(), 1);
    QCOMPARE(window.viewModel().sessionId(), other);
  }

  // Closing the window ends its runs: processes gone, partial reply stored,
  // and nothing polls on.
  void closingTheWindowEndsItsRuns() {
    const AgentSession session = f->openNewSession();
    f->env.home.writeScenario(scenario({transcriptText(QStringLiteral("r1"), QStringLiteral("Половина")),
                                        step("waitForSignal", true)}),
                              session.id);
    f->send(QStringLiteral("Задача"));
    QVERIFY(f->waitUntilWaiting(session.id));
    // The half reply must have been read before the close, or there would be nothing partial to
    // store.
    QVERIFY(spinUntil([&] { return f->vm->messages().at(1).text == QStringLiteral("Половина"); }, 20000));
    const qint64 pid = pidIn(f->waitingFile(session.id));
    // Destroying the view model stands for closing the window. The pid was read beforehand, to
    // follow the process after its owner is gone.
    f->vm.reset();
    QVERIFY(spinUntil([&] { return processIsGone(pid); }, 10000));
    QCOMPARE(f->stored(session.id)->messages.last().text, QStringLiteral("Половина"));
  }
};

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header; without it the class's meta-object code would be missing at link time.
ZORVA_TEST_MAIN(AgentSendTest)
#include "tst_agent_send.moc"
