// The agent workspace's two streams, each beside a small reference in the same
// run, as ratios that must stay within 1.5:
// - transcript events through the view model and its message model: a run of
//   1,000 events costs per event what a run of 10 does (one row changes per
//   event, never a reset; a listener reads the changed row's text);
// - a transcript watcher's poll after one line is appended: the same on a
//   50 MB file as on a 50 KB one (only the new bytes are read).
// Measured as CPU time of the calling thread, the median round.
#include "BenchSupport.h"
#include "agent/AgentGatewayClient.h"
#include "agent/AgentPaths.h"
#include "agent/AgentSessionWatcher.h"
#include "agentviewmodel/AgentViewModel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace zorva;

namespace {

using bench::ManualClock;
using bench::threadCpuSeconds;

// Feeds the agent's view model and its transcript watcher a small and a large workload and reports
// what one unit of work costs in each. Both benchmarks collect one CPU time per round and hand the
// list to report(), which keeps the small run's median in this map under the stream's name and
// divides the large run's median by it. The small run must therefore come first in the process; a
// large run picked alone by a filter gets no ratio. A round that goes wrong ends the program
// through qFatal instead of leaving a figure.
std::map<std::string, double> reference;

// `perRound` is how many units one round handles, which makes rounds of different sizes
// comparable: a median of 0.002 s over 1,000 events is 2 µs each. `rounds` must hold at least one
// entry, since at() throws on an empty vector.
void report(benchmark::State& state, const std::string& name, bool isReference, std::vector<double> rounds,
            double perRound) {
  std::sort(rounds.begin(), rounds.end());
  // With an even number of rounds this is the upper of the two middle ones, index 30 of 60. A few
  // rounds slowed by something else hardly move it, as they would a mean.
  const double median = rounds.at(rounds.size() / 2) / perRound;
  state.counters["cpu_us_each"] = median * 1e6;
  // Stored before the lookup below, so the reference run itself shows a ratio of 1.
  if (isReference) reference[name] = median;
  if (reference.count(name)) state.counters["ratio"] = median / reference[name];
}

QString newSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Text mostly, a tool call started and completed now and then, as a run goes.
QList<AgentSessionEvent> runEvents(int count) {
  QList<AgentSessionEvent> events;
  for (int i = 0; i < count; ++i) {
    AgentSessionEvent e;
    // Of every ten events eight are text, the ninth starts a call and the tenth completes it. A
    // `count` that is a multiple of ten therefore leaves no call open and holds exactly count / 10
    // calls, which the benchmark checks.
    if (i % 10 == 8) {
      e.kind = AgentSessionEvent::Kind::toolCallStarted;
      e.id = QStringLiteral("call-%1").arg(i);
      e.name = QStringLiteral("exec");
      e.arguments = QJsonObject{{QStringLiteral("command"), QStringLiteral("ls -la")}};
    } else if (i % 10 == 9) {
      e.kind = AgentSessionEvent::Kind::toolCallCompleted;
      // The completion carries the id of the start one event earlier: event 19 completes call-18.
      e.id = QStringLiteral("call-%1").arg(i - 1);
      e.name = QStringLiteral("exec");
      e.output = QStringLiteral("total 0");
      e.durationMs = 12;
    } else {
      e.kind = AgentSessionEvent::Kind::assistantText;
      e.id = QStringLiteral("m-%1").arg(i);
      e.text = QStringLiteral("Шаг %1: читаю файл и правлю функцию. ").arg(i);
    }
    events.append(e);
  }
  return events;
}

void BM_TranscriptEvents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const QList<AgentSessionEvent> events = runEvents(count);
  ManualClock clock;
  // The gateway and the clock are declared before the view model, which keeps plain pointers to
  // them, so they are destroyed after it.
  AgentGatewayClient gateway(AgentGatewayClient::Dependencies{});
  AgentViewModel::Dependencies d;
  d.provision = []() -> QCoro::Task<AgentProvisionResponse> { co_return AgentProvisionResponse{}; };
  d.configure = [](QString, QString, QString) -> QCoro::Task<void> { co_return; };
  d.gateway = &gateway;
  d.clock = &clock;
  AgentViewModel vm(std::move(d));
  qsizetype rowsRead = 0;
  // Reads the text as a view showing the row would, so that cost is part of the measurement. The
  // sum counts characters, and only exists to give the reads a use.
  QObject::connect(vm.messageModel(), &QAbstractItemModel::dataChanged, vm.messageModel(),
                   [&](const QModelIndex& from) { rowsRead += from.data(AgentMessageListModel::TextRole).toString().size(); });
  // Resets are allowed while a round is prepared, since opening a session may replace all rows;
  // the flag makes them fatal only while events stream.
  bool streaming = false;
  QObject::connect(vm.messageModel(), &QAbstractItemModel::modelReset, vm.messageModel(), [&] {
    if (streaming) qFatal("a streamed event reset the model");
  });

  std::vector<double> rounds;
  for (auto _ : state) {
    state.PauseTiming();
    // Each round opens a session under a new id, so rows from earlier rounds do not add to its
    // cost and the same event ids can be applied again.
    AgentSession session;
    session.id = newSessionId();
    vm.loadSession(session);
    vm.setCurrentInput(QStringLiteral("Задача"));
    test::wait(vm.sendMessage());
    if (!vm.isGenerating()) qFatal("the run did not start");
    state.ResumeTiming();
    streaming = true;
    const double t0 = threadCpuSeconds();
    for (const AgentSessionEvent& e : events) vm.applyTranscriptEvent(session.id, e);
    rounds.push_back(threadCpuSeconds() - t0);
    streaming = false;
    // Row 0 is the message just sent and row 1 the reply that gathers the calls: 1 for 10 events,
    // 100 for 1,000.
    if (vm.messages().at(1).toolCalls.size() != count / 10) qFatal("the tool calls did not arrive");
  }
  benchmark::DoNotOptimize(rowsRead);
  report(state, "events", count == 10, rounds, count);
}

// Compact JSON escapes line breaks inside strings, so each message stays on one line, ended by the
// newline added here.
QByteArray transcriptLine(int i) {
  const QJsonObject part{{QStringLiteral("type"), QStringLiteral("text")},
                         {QStringLiteral("text"), QStringLiteral("Строка расшифровки номер %1, ").arg(i).repeated(8)}};
  const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                            {QStringLiteral("content"), QJsonArray{part}}};
  return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("message")},
                                   {QStringLiteral("id"), QStringLiteral("line-%1").arg(i)},
                                   {QStringLiteral("message"), message}})
             .toJson(QJsonDocument::Compact) +
         '\n';
}

void BM_WatcherPoll(benchmark::State& state) {
  const qint64 bytes = state.range(0) * 1024;
  const QString sessionId = newSessionId();
  QDir().mkpath(AgentPaths::transcriptsDirectory());
  const QString path = AgentPaths::transcriptsDirectory() + QLatin1Char('/') + sessionId + QStringLiteral(".jsonl");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the transcript");
    QByteArray block;
    // Filler lines are numbered from -1 downwards, so their ids cannot match those of the lines
    // appended later, which count up from 0.
    for (int i = 0; block.size() < 1024 * 1024; ++i) block += transcriptLine(-1 - i);
    while (file.size() < bytes) file.write(block.left(std::min<qint64>(block.size(), bytes - file.size())));
    // The last block is cut to reach the exact size, mostly in the middle of a line. This newline
    // ends that fragment, so the first appended line starts on its own.
    file.write("\n");
  }
  ManualClock clock;
  AgentSessionWatcher watcher(sessionId, clock);
  int seen = 0;
  watcher.start([&](const AgentSessionEvent&) { ++seen; });
  QFile appender(path);
  if (!appender.open(QIODevice::Append)) qFatal("cannot append to the transcript");
  std::vector<double> rounds;
  int line = 0;
  for (auto _ : state) {
    state.PauseTiming();
    appender.write(transcriptLine(line++));
    // QFile buffers writes; without the flush the poll could find nothing new in the file.
    appender.flush();
    state.ResumeTiming();
    const double t0 = threadCpuSeconds();
    watcher.pollOnce();
    rounds.push_back(threadCpuSeconds() - t0);
  }
  // Holds only if the watcher skips what the file held before start() and reports one event for
  // each appended line.
  if (seen != line) qFatal("the watcher missed lines");
  report(state, "poll", state.range(0) == 50, rounds, 1);
  QFile::remove(path);
}

}  // namespace

// The argument 10 is registered first because it is the reference. The fixed number of iterations
// gives both sizes equally many rounds for their medians.
BENCHMARK(BM_TranscriptEvents)->Arg(10)->Arg(bench::sized(1000, 20))->Iterations(bench::sized(60, 2))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatcherPoll)->Arg(50)->Arg(bench::sized(50 * 1024, 100))->Iterations(bench::sized(200, 2))->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  QTemporaryDir home;
  // Set before the application object exists, so what is looked up under the home folder lands in
  // one that is removed at exit.
  qputenv("HOME", home.path().toUtf8());
  qputenv("QT_LOGGING_RULES", "zorva.info=false");
  QCoreApplication app(argc, argv);
  return bench::runBenchmarks(&argc, argv);
}
