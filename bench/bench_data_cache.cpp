// What one write costs the UI thread with 200 chats of 50 KB each already in
// the data cache, next to the same write with the cache empty: storing one
// chat's messages at the end of an answer, and one small settings change
// (with the settings file written out, as the event loop does right after).
// Neither may grow with what is cached: the ratios printed at the end should
// stay near 1 (goal: at most 1.5).
// BM_CacheChatList: storing the chat list after a fetch that renamed one
// chat, with 200 chats and with 20,000: what the UI thread spends must stay
// a small share of a frame (under 5%) whatever the list's length.
#include "BenchRun.h"
#include "cache/DataCacheManager.h"
#include "platform/Clock.h"
#include "platform/KeyValueDatabase.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace zorva;

namespace {

constexpr int kChats = 200;
constexpr int kChatBytes = 50 * 1024;

class StillClock : public Clock {
 public:
  double now() const override { return 1'800'000'000.0; }
  TimerId schedule(std::chrono::milliseconds, QObject*, std::function<void()>) override { return 0; }
  void cancel(TimerId) override {}
  double randomUnit() override { return 0.5; }
};

// One chat of ten messages of markdown-ish text whose stored JSON is about
// `bytes` long.
QList<ChatMessage> chatOf(qint64 chatId, int bytes) {
  const QString sentence = QStringLiteral("Ответ модели с **разметкой**, `кодом` и ссылками. ");
  QList<ChatMessage> messages;
  for (int i = 0; i < 10; ++i) {
    ChatMessage m;
    m.id = chatId * 100 + i;
    m.chatId = chatId;
    m.createdAt = QStringLiteral("2026-12-01T10:00:00.000Z");
    m.role = i % 2 ? ChatMessage::Role::ai : ChatMessage::Role::user;
    m.content = QList<MessageContent>{MessageContent::text(QString())};
    messages << m;
  }
  for (int i = 0; json::encodeBytes(messages).size() < bytes; i = (i + 1) % 10) {
    QString text = messages[i].content->first().value;
    for (int k = 0; k < 10; ++k) text += sentence;
    messages[i].content = QList<MessageContent>{MessageContent::text(text)};
  }
  return messages;
}

// One settings store and one cache database per size, filled once.
struct Store {
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<KeyValueDatabase> database;
  std::unique_ptr<DataCacheManager> cache;
};

StillClock& clock() {
  static StillClock c;
  return c;
}

std::map<bool, Store>& stores() {
  static std::map<bool, Store> all;
  return all;
}

Store& storeFor(bool full) {
  Store& s = stores()[full];
  if (s.cache) return s;
  const QString dir = QDir::temp().filePath(QStringLiteral("zorva-bench-cache-%1-%2")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(full ? QStringLiteral("full") : QStringLiteral("empty")));
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  s.defaults = std::make_unique<UserDefaults>(dir + QStringLiteral("/zorva.conf"));
  for (const char* key : {"aiDataConsentGiven", "appTheme", "review_sessionCount", "lastSelectedModel"})
    s.defaults->set(QString::fromLatin1(key), QStringLiteral("value"));
  s.defaults->sync();
  s.database = std::make_unique<KeyValueDatabase>(dir + QStringLiteral("/datacache.sqlite"));
  s.cache = std::make_unique<DataCacheManager>(*s.defaults, clock(), *s.database);
  if (full) {
    QList<Chat> chats;
    for (int i = 1; i <= kChats; ++i) {
      s.cache->cacheMessages(chatOf(i, kChatBytes), i);
      Chat c;
      c.id = i;
      c.name = QStringLiteral("Беседа %1").arg(i);
      chats << c;
    }
    s.cache->cacheChats(chats);
  }
  return s;
}

void BM_CacheWrite(benchmark::State& state) {
  Store& s = storeFor(state.range(0) != 0);
  const QList<ChatMessage> answer = chatOf(10'000, kChatBytes);
  int n = 0;
  // The answers of ten chats in turn, as a user moves between them.
  for (auto _ : state) s.cache->cacheMessages(answer, 10'000 + n++ % 10);
  state.counters["cached_MB"] = static_cast<double>(s.cache->diskCacheSize()) / (1024.0 * 1024.0);
}

void BM_SettingsWrite(benchmark::State& state) {
  Store& s = storeFor(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    s.defaults->set(QStringLiteral("lastSelectedModel"), QStringLiteral("model-%1").arg(n++ % 2));
    s.defaults->sync();
  }
  state.counters["settings_KB"] = static_cast<double>(QFile(s.defaults->filePath()).size()) / 1024.0;
}

void BM_CacheChatList(benchmark::State& state) {
  Store& s = storeFor(false);
  // Two fetches' lists, one chat renamed between them, stored in turn.
  QList<Chat> lists[2];
  for (int i = 1; i <= state.range(0); ++i) {
    Chat c;
    c.id = i;
    c.name = QStringLiteral("Беседа %1").arg(i);
    c.updatedAt = QStringLiteral("2026-12-01T10:00:00Z");
    lists[0] << c;
  }
  lists[1] = lists[0];
  lists[1][0].name = QStringLiteral("Переименована");
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each store finds the cache's thread idle, and this thread awake (after
    // the wait, the first touches of the cache would count its wake-up).
    s.cache->flushWrites();
    benchmark::DoNotOptimize(s.cache->getCachedChats());
    state.ResumeTiming();
    s.cache->cacheChats(lists[n++ % 2]);
  }
  s.cache->flushWrites();
}

// Prints as usual and keeps each run's time, for the ratios.
// With repetitions, the median's.
class RatioReporter : public bench::Reporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    bench::Reporter::ReportRuns(runs);
  }
};

}  // namespace

// Arg 0: nothing cached; arg 1: 200 chats × 50 KB cached.
// The UI thread waits for the disk too: wall time, median of five.
void diskWriteRuns(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(bench::sized(5, 1))->MinTime(
      bench::sized(0.5, 0.001));
}
BENCHMARK(BM_CacheWrite)->Apply(diskWriteRuns);
BENCHMARK(BM_SettingsWrite)->Apply(diskWriteRuns);
BENCHMARK(BM_CacheChatList)
    ->Arg(200)
    ->Arg(bench::sized(20000, 400))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(bench::sized(5, 1))
    ->Iterations(bench::sized(50, 1));

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  QCoreApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("zorva.info=false"));
  RatioReporter reporter;
  const int code = bench::runBenchmarks(&argc, argv, &reporter);
  for (const char* name : {"BM_CacheWrite", "BM_SettingsWrite"}) {
    const auto empty = reporter.times.find(std::string(name) + "/0");
    const auto full = reporter.times.find(std::string(name) + "/1");
    if (empty == reporter.times.end() || full == reporter.times.end() || empty->second <= 0) continue;
    std::printf("%s: %.0f us with %.1f MB cached, %.0f us with nothing cached: ratio %.2fx (goal: at most 1.5x)\n", name,
                full->second, kChats * kChatBytes / (1024.0 * 1024.0), empty->second, full->second / empty->second);
  }
  const auto small = reporter.times.find("BM_CacheChatList/200");
  const auto large = reporter.times.find("BM_CacheChatList/20000");
  if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
    std::printf("BM_CacheChatList: %.0f us with 20,000 chats, %.0f us with 200: ratio %.2fx; %.1f%% of a 16 ms frame "
                "(goal: under 5%%, the list being encoded and written on the cache's thread)\n",
                large->second, small->second, large->second / small->second, large->second / 16000.0 * 100.0);
  stores().clear();  // while Qt SQL's own connection list still exists
  return code;
}
