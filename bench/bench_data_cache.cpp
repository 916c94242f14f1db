// What one write costs the UI thread with 200 chats of 50 KB each already in
// the data cache, next to the same write with the cache empty: storing one
// chat's messages at the end of an answer, and one small settings change
// (with the settings file written out, as the event loop does right after).
// Neither may grow with what is cached: the ratios printed at the end should
// stay near 1 (goal: at most 1.5).
#include "chat/DataCacheManager.h"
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

// About `bytes` of one chat: ten messages of markdown-ish text.
QList<ChatMessage> chatOf(qint64 chatId, int bytes) {
  QList<ChatMessage> messages;
  const QString sentence = QStringLiteral("Ответ модели с **разметкой**, `кодом` и ссылками. ");
  const int perMessage = bytes / 10;
  for (int i = 0; i < 10; ++i) {
    ChatMessage m;
    m.id = chatId * 100 + i;
    m.chatId = chatId;
    m.createdAt = QStringLiteral("2026-12-01T10:00:00.000Z");
    m.role = i % 2 ? ChatMessage::Role::ai : ChatMessage::Role::user;
    QString text;
    while (text.toUtf8().size() < perMessage) text += sentence;
    m.content = QList<MessageContent>{MessageContent::text(text)};
    messages << m;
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

Store& storeFor(bool full) {
  static std::map<bool, Store> stores;
  Store& s = stores[full];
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
  qint64 chatId = 10'000;
  for (auto _ : state) s.cache->cacheMessages(answer, chatId++ % 10'000 + 10'000);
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

// Prints as usual and keeps each run's time, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// Arg 0: nothing cached; arg 1: 200 chats × 50 KB cached.
BENCHMARK(BM_CacheWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SettingsWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
  zorva::test::isolateUserFolders();
  QCoreApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("zorva.info=false"));
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"BM_CacheWrite", "BM_SettingsWrite"}) {
    const auto empty = reporter.times.find(std::string(name) + "/0");
    const auto full = reporter.times.find(std::string(name) + "/1");
    if (empty == reporter.times.end() || full == reporter.times.end() || empty->second <= 0) continue;
    std::printf("%s: %.1f MB cached / nothing cached = %.2fx (goal: at most 1.5x)\n", name,
                kChats * kChatBytes / (1024.0 * 1024.0), full->second / empty->second);
  }
  benchmark::Shutdown();
  return 0;
}
