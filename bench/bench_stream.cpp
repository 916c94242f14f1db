// Streams an answer of 10 KB and of 200 KB through the chat view model, chunk
// by chunk, with a flush after every chunk (the worst case of the 80 ms
// beat), and reports the CPU time per kilobyte. A flushed chunk must cost the
// same whatever the answer's length: the per-KB figures of both sizes should
// be close.
//
// Also the CPU per KB of the two scans over a whole answer, on text made to
// be slow for them, at 10 KB and 200 KB: cleaning a finished answer's links
// and citation markers, where every address could run to one ")" at the very
// end, and matching a replay after a reconnect that overlaps the end of what
// was shown almost whole (goal: the 200 KB figure within 4× of the 10 KB
// one; the tests check what both return).
#include "BenchSupport.h"
#include "chatviewmodel/Citations.h"
#include "chatviewmodel/StreamingTextBuffer.h"
#include "platform/Log.h"
#include "chatviewmodel/ChatStreamHandler.h"
#include "chatviewmodel/ChatViewModel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace zorva;

namespace {

using bench::ManualClock;
using bench::SilentBackend;
using bench::chunksOf;

void BM_StreamAnswer(benchmark::State& state) {
  const int kilobytes = static_cast<int>(state.range(0));
  const QStringList chunks = chunksOf(kilobytes);
  ManualClock clock;
  SilentBackend backend;
  ChatViewModel::Dependencies deps;
  deps.backend = &backend;
  deps.clock = &clock;
  ChatViewModel vm(deps);

  ChatMessage user;
  user.id = 1;
  user.role = ChatMessage::Role::user;
  user.content = QList<MessageContent>{MessageContent::text(QStringLiteral("Вопрос"))};
  ChatMessage answer;
  answer.id = 2;
  answer.role = ChatMessage::Role::ai;
  answer.content = QList<MessageContent>{MessageContent::text(QString())};

  qsizetype expected = 0;
  for (const QString& chunk : chunks) expected += chunk.size();

  for (auto _ : state) {
    state.PauseTiming();
    vm.setMessages({user, answer});
    vm.setIsGenerating(true);
    vm.streamHandler()->generationStarted();
    state.ResumeTiming();
    for (const QString& chunk : chunks) {
      vm.handleSocketEvent(SocketEvent::textChunk(chunk));
      clock.advance(0.08);
    }
    state.PauseTiming();
    if (vm.messages().last().content->last().value.size() != expected) {
      state.SkipWithError("the answer did not arrive whole");
      break;
    }
    vm.setIsGenerating(false);
    vm.streamHandler()->generationStopped();
    clock.advance(0.08);
    vm.setMessages({});
    state.ResumeTiming();
  }
  state.counters["KB"] = kilobytes;
  state.counters["chunks"] = static_cast<double>(chunks.size());
  // CPU seconds per kilobyte of answer (printed with an SI prefix: u = µs).
  state.counters["cpu_s_per_KB"] = benchmark::Counter(
      static_cast<double>(kilobytes) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

QString hostileAnswer(int kilobytes) {
  QString text;
  const int size = kilobytes * 1024;
  while (text.size() < size / 3) text += QStringLiteral("[[[[");
  while (text.size() < 2 * size / 3) text += QStringLiteral("[a](http://zorva.x ");
  while (text.size() < size) text += QStringLiteral("[1](http://a ");
  return text + QStringLiteral(")");
}

void perKB(benchmark::State& state, int kilobytes) {
  state.counters["cpu_s_per_KB"] = benchmark::Counter(static_cast<double>(kilobytes) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
}

void BM_HostileCleaning(benchmark::State& state) {
  const int kilobytes = static_cast<int>(state.range(0));
  const QString text = hostileAnswer(kilobytes);
  streaming::CitationSettings settings;
  settings.faviconServiceURL = QStringLiteral("https://www.google.com");
  settings.ownHostWords = {QStringLiteral("zorva"), QStringLiteral("static.zorva.net")};
  const LogSink previous = setLogSink([](const QString&) {});
  for (auto _ : state) {
    QList<MessageContent> parts{MessageContent::text(text),
                                MessageContent::file(QStringLiteral("https://static.zorva.net/f.pdf"), QStringLiteral("f.pdf"),
                                                     QStringLiteral("application/pdf"))};
    streaming::cleanInlineCitations(parts, settings);
    benchmark::DoNotOptimize(parts.size());
  }
  setLogSink(previous);
  perKB(state, kilobytes);
}

void BM_HostileReplay(benchmark::State& state) {
  const int kilobytes = static_cast<int>(state.range(0));
  const QString shown(kilobytes * 1024, QLatin1Char('a'));
  const QString piece = QString(kilobytes * 512, QLatin1Char('a')) + QStringLiteral("b");
  for (auto _ : state) {
    streaming::ReplayMatcher matcher(shown);
    if (matcher.newPart(piece, 10) != QStringLiteral("b")) state.SkipWithError("the new text was not found");
  }
  perKB(state, kilobytes);
}

}  // namespace

BENCHMARK(BM_HostileCleaning)
    ->Arg(10)
    ->Arg(zorva::bench::sized(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);
BENCHMARK(BM_HostileReplay)
    ->Arg(10)
    ->Arg(zorva::bench::sized(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->Apply(zorva::bench::oneRoundInSmokeRun);

BENCHMARK(BM_StreamAnswer)
    ->Arg(10)
    ->Arg(zorva::bench::sized(200, 20))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Apply(zorva::bench::oneRoundInSmokeRun);

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  QCoreApplication app(argc, argv);
  return zorva::bench::runBenchmarks(&argc, argv);
}
