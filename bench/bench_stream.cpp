// Streams an answer of 10 KB and of 200 KB through the chat view model, chunk
// by chunk, with a flush after every chunk (the worst case of the 80 ms
// beat), and reports the CPU time per kilobyte. A flushed chunk must cost the
// same whatever the answer's length: the per-KB figures of both sizes should
// be close.
#include "chatviewmodel/ChatStreamHandler.h"
#include "chatviewmodel/ChatViewModel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zorva;

namespace {

// Time moves only when the benchmark says so.
class ManualClock : public Clock {
 public:
  double nowValue = 1'800'000'000.0;
  double now() const override { return nowValue; }
  TimerId schedule(std::chrono::milliseconds delay, QObject*, std::function<void()> fn) override {
    timers_.append({++next_, nowValue + delay.count() / 1000.0, std::move(fn)});
    return next_;
  }
  void cancel(TimerId id) override {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }), timers_.end());
  }
  double randomUnit() override { return 0.5; }
  void advance(double seconds) {
    nowValue += seconds;
    for (;;) {
      auto due = std::find_if(timers_.begin(), timers_.end(), [this](const Timer& t) { return t.due <= nowValue; });
      if (due == timers_.end()) return;
      const std::function<void()> fn = std::move(due->fn);
      timers_.erase(due);
      fn();
    }
  }

 private:
  struct Timer {
    TimerId id;
    double due;
    std::function<void()> fn;
  };
  TimerId next_ = 0;
  QList<Timer> timers_;
};

// The socket is not what is measured: sends go nowhere.
class SilentBackend : public ChatBackend {
 public:
  void setEventReceiver(QObject*, ChatService::EventHandler, ChatService::StatusHandler) override {}
  QCoro::Task<void> connect() override { co_return; }
  void disconnect() override {}
  void createChat(const QString&, const QString&, const QStringList&, const QList<FileReference>&,
                  std::optional<qint64>) override {}
  void sendMessage(qint64, const QString&, const QStringList&, const QList<FileReference>&) override {}
  void stopGeneration(qint64) override {}
  QCoro::Task<QList<Chat>> getChats() override { co_return QList<Chat>{}; }
  QCoro::Task<QList<ChatMessage>> getMessages(qint64) override { co_return QList<ChatMessage>{}; }
  QCoro::Task<void> deleteChat(qint64) override { co_return; }
  QCoro::Task<Chat> renameChat(qint64, QString) override { co_return Chat{}; }
  QCoro::Task<Chat> setFavorite(qint64, bool) override { co_return Chat{}; }
};

// Markdown-ish text in chunks of about 24 characters, like a model's tokens.
QStringList chunksOf(int kilobytes) {
  static const QStringList words{QStringLiteral("Streaming "), QStringLiteral("text "),   QStringLiteral("**bold** "),
                                 QStringLiteral("`code` "),    QStringLiteral("line\n"), QStringLiteral("| a | b |\n"),
                                 QStringLiteral("ответ "),     QStringLiteral("слово ")};
  QStringList chunks;
  qsizetype bytes = 0;
  QString chunk;
  for (int i = 0; bytes < kilobytes * 1024; ++i) {
    chunk += words.at((i * 7 + i / 3) % words.size());
    if (chunk.size() >= 24) {
      bytes += chunk.toUtf8().size();
      chunks << chunk;
      chunk.clear();
    }
  }
  return chunks;
}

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

BENCHMARK(BM_StreamAnswer)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
