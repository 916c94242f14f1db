// What the git panel hears of the agent: the count of finished tool calls of
// the session on screen (one more per finished call, counted again when
// another session shows) and the folder the agent works in.
#include "AgentViewModelTestSupport.h"
#include "agentviewmodel/AgentGitFeed.h"

using namespace zorva;
using namespace zorva::test;

namespace {

QJsonObject toolResult(const QString& id, const QString& callId, const QString& name) {
  const QJsonObject message{{QStringLiteral("role"), QStringLiteral("toolResult")},
                            {QStringLiteral("toolCallId"), callId},
                            {QStringLiteral("toolName"), name},
                            {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                               {QStringLiteral("text"), QStringLiteral("ok")}}}}};
  return step("transcript", QJsonObject{{QStringLiteral("type"), QStringLiteral("message")},
                                        {QStringLiteral("id"), id},
                                        {QStringLiteral("message"), message}});
}

}  // namespace

class AgentGitFeedTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void countsFinishedToolCallsOfTheSessionShown() {
    AgentViewModelFixture f;
    const AgentSession a = f.openNewSession();
    AgentGitFeed feed(*f.vm);
    QCOMPARE(feed.toolCallCount(), 0);
    QList<int> counts;
    connect(&feed, &AgentGitFeed::toolCallCountChanged, &feed, [&] { counts << feed.toolCallCount(); });
    f.env.home.writeScenario(
        scenario({transcriptToolCall(QStringLiteral("t1"), QStringLiteral("call-1"), QStringLiteral("write")),
                  transcriptToolCall(QStringLiteral("t2"), QStringLiteral("call-2"), QStringLiteral("exec")),
                  step("pauseMs", 100), toolResult(QStringLiteral("t3"), QStringLiteral("call-1"), QStringLiteral("write")),
                  step("pauseMs", 100), toolResult(QStringLiteral("t4"), QStringLiteral("call-2"), QStringLiteral("exec"))}),
        a.id);
    f.send(QStringLiteral("Запиши файл"));
    QVERIFY(f.waitUntilIdle(a.id));
    // One change per finished call; a started one changes nothing.
    QCOMPARE(counts, (QList<int>{1, 2}));

    // Another session: counted afresh; back again: the stored calls count.
    f.openNewSession();
    QCOMPARE(feed.toolCallCount(), 0);
    f.vm->loadSession(*f.stored(a.id));
    QCOMPARE(feed.toolCallCount(), 2);
  }

  void followsTheFolderOffTheWindowsThread() {
    AgentViewModelFixture f;
    AgentGitFeed feed(*f.vm);
    // Nothing chosen: the runtime's workspace or home, as a run would use.
    QVERIFY(spinUntil([&] { return !feed.workingDirectory().isEmpty(); }));
    const QString fallback = feed.workingDirectory();
    const QString folder = f.env.home.path() + QStringLiteral("/Проекты/сайт");
    QDir().mkpath(folder);
    f.vm->setWorkingDirectory(folder);
    QVERIFY(spinUntil([&] { return feed.workingDirectory() == folder; }));
    // A folder that is gone falls back, as the agent's own run does.
    f.vm->setWorkingDirectory(f.env.home.path() + QStringLiteral("/нет такой"));
    QVERIFY(spinUntil([&] { return feed.workingDirectory() == fallback; }));
  }
};

QTEST_GUILESS_MAIN(AgentGitFeedTest)
#include "tst_agent_git_feed.moc"
