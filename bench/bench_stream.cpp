// Streams an answer of 10 KB and of 200 KB through the chat view model, chunk
// by chunk, with a flush after every chunk (the worst case of the 80 ms
// beat), and reports the CPU time per kilobyte. A flushed chunk must cost the
// same whatever the answer's length: the per-KB figures of both sizes should
// be close.
#include "BenchSupport.h"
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

}  // namespace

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
