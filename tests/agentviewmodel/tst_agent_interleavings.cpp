// What a user can do while a run of the agent goes on (send again, stop,
// open another session, delete the session, change the folder, close the
// window) against each point of the run (just started, after its first text,
// after a tool call, after it failed, after it ended). Afterwards nothing is
// left generating or running, the screen shows only its own session, and the
// session store holds the reply once (whole, or as far as it got) unless the
// session was deleted.
#include "AgentViewModelTestSupport.h"

using namespace zorva;
using namespace zorva::test;

namespace {
enum class Action { send, stop, switchSession, deleteSession, changeFolder, closeWindow };
enum class Moment { runStart, text, toolCall, error, end };

const QString firstPart = QStringLiteral("Первая часть");
const QString wholeReply = QStringLiteral("Первая часть и вторая");
}  // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Moment)

class AgentInterleavingsTest : public QObject {
  Q_OBJECT

  static QJsonObject runScenario(bool fails) {
    return scenario({transcriptText(QStringLiteral("t1"), firstPart), step("pauseMs", 400),
                     transcriptToolCall(QStringLiteral("t2"), QStringLiteral("call-1"), QStringLiteral("exec")),
                     step("pauseMs", 400), transcriptText(QStringLiteral("t3"), QStringLiteral(" и вторая"))},
                    fails ? 2 : 0);
  }

 private Q_SLOTS:
  void table_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<Moment>("moment");
    const QList<std::pair<Action, const char*>> actions{
        {Action::send, "send"},           {Action::stop, "stop"},
        {Action::switchSession, "switch"}, {Action::deleteSession, "delete"},
        {Action::changeFolder, "folder"},  {Action::closeWindow, "close"}};
    const QList<std::pair<Moment, const char*>> moments{{Moment::runStart, "run start"},
                                                        {Moment::text, "text"},
                                                        {Moment::toolCall, "tool call"},
                                                        {Moment::error, "error"},
                                                        {Moment::end, "end"}};
    for (const auto& [action, actionName] : actions)
      for (const auto& [moment, momentName] : moments)
        QTest::addRow("%s after %s", actionName, momentName) << action << moment;
  }

  void table() {
    QFETCH(Action, action);
    QFETCH(Moment, moment);
    AgentViewModelFixture f;
    const AgentSession a = f.openNewSession();
    f.env.home.writeScenario(runScenario(moment == Moment::error), a.id);
    f.send(QStringLiteral("Задача"));
    QVERIFY(f.vm->isGenerating());
    auto reply = [&]() -> const AgentMessage& { return f.vm->messages().at(1); };
    switch (moment) {
      case Moment::runStart: break;
      case Moment::text: QVERIFY(spinUntil([&] { return reply().text.startsWith(firstPart); }, 20000)); break;
      case Moment::toolCall: QVERIFY(spinUntil([&] { return reply().toolCalls.size() == 1; }, 20000)); break;
      case Moment::error:
      case Moment::end: QVERIFY(f.waitUntilIdle(a.id)); break;
    }
    const bool ended = moment == Moment::error || moment == Moment::end;

    std::optional<AgentSession> b;
    switch (action) {
      case Action::send:
        f.vm->setCurrentInput(QStringLiteral("Ещё"));
        test::wait(f.vm->sendMessage());
        // While the session runs, send does nothing; after its end it sends.
        QCOMPARE(f.vm->messages().size(), ended ? 4 : 2);
        break;
      case Action::stop: test::wait(f.vm->stop()); QVERIFY(!f.vm->isGenerating()); break;
      case Action::switchSession:
        b = f.sessions->createSession(std::nullopt);
        f.vm->loadSession(*b);
        QVERIFY(f.vm->messages().isEmpty());
        QVERIFY(f.vm->chatEvents().isEmpty());
        QVERIFY(!f.vm->isGenerating());
        break;
      case Action::deleteSession: f.sessions->deleteSession(a.id); break;
      case Action::changeFolder: f.vm->setWorkingDirectory(f.env.home.path()); break;
      case Action::closeWindow: f.vm.reset(); break;
    }

    // Everything settles: every run of the window ends, every process is gone.
    QVERIFY(spinUntil([&] { return f.gateway->runs().isEmpty(); }, 20000));
    if (f.vm) {
      QVERIFY(f.waitUntilIdle(a.id));
      QVERIFY(f.vm->backgroundGeneratingSessions().isEmpty());
      for (const AgentMessage& m : f.vm->messages()) QVERIFY(!m.isStreaming);
    }
    for (const QJsonObject& call : f.env.home.calls())
      QVERIFY(spinUntil([&] { return processIsGone(call.value(QStringLiteral("pid")).toInteger()); }, 10000));

    const auto stored = f.stored(a.id);
    if (action == Action::deleteSession) {
      QVERIFY(!stored);
      return;
    }
    QVERIFY(stored);
    QList<StoredAgentMessage> replies;
    for (const StoredAgentMessage& m : stored->messages)
      if (m.role == QLatin1String("assistant")) replies.append(m);
    const bool cutShort = !ended && (action == Action::stop || action == Action::closeWindow);
    QCOMPARE(replies.size(), action == Action::send && ended ? 2 : cutShort && moment == Moment::runStart ? 0 : 1);
    if (!replies.isEmpty()) {
      QVERIFY(replies.first().duration && *replies.first().duration > 0);
      if (cutShort) QVERIFY2(wholeReply.startsWith(replies.first().text), qPrintable(replies.first().text));
      else QCOMPARE(replies.first().text, wholeReply);
    }

    if (action == Action::switchSession) {
      // The screen shows B alone; A's run told only A, and a notification
      // came only for a run that ended while A was away.
      QCOMPARE(f.vm->sessionId(), b->id);
      QVERIFY(f.vm->messages().isEmpty());
      QVERIFY(f.vm->chatEvents().isEmpty());
      QCOMPARE(f.completions.size(), ended ? 0 : 1);
      f.vm->loadSession(*f.stored(a.id));
      QCOMPARE(f.vm->messages().at(1).text, wholeReply);
      QCOMPARE(f.vm->chatEvents().size(), 3);
    } else {
      QVERIFY(f.completions.isEmpty());
    }
  }
};

ZORVA_TEST_MAIN(AgentInterleavingsTest)
#include "tst_agent_interleavings.moc"
