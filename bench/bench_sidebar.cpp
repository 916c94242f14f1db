// The sidebar over a main window against the loopback stand-in, with a short
// and a long chat list: selecting a chat (what a click on its row runs: the
// section, the chat view model's selection with its cache read and its fetch,
// and the sidebar's rows following it) and pinning one (the favourite
// request, the chat list's move and the rows it moves). Both act on chats near
// the top, where people click. Each is timed up to the drawn frame of the
// sidebar's view (Zorva.Main's SidebarView in an offscreen window), which the
// user waits for: main-thread CPU time (the stand-in answers on the same
// thread), with the wall time beside it. "vs_200" is the cost over that of
// the same action with 200 chats in the same run, which must stay within 1.5.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "../tests/sidebar/SidebarTestSupport.h"
#include "chatviewmodel/ChatViewModel.h"
#include "support/WebEngineTestSupport.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Zorva_MainPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;

namespace {

using bench::deliverEvents;
using bench::threadCpuSeconds;

struct World {
  test::SidebarFixture f;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  ChatViewModel& chat() { return *f.controller->chat(); }

  explicit World(int count) {
    if (!f.start()) qFatal("the stand-in did not start");
    for (int i = 0; i < count; ++i) f.chatService().addChat(QStringLiteral("Беседа %1").arg(i));
    test::wait(chat().loadChats());
    if (chat().chats().size() != count || f.sidebar->rows()->count() < count) qFatal("the chats did not load");
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Main
Window {
    id: host
    property SidebarController sidebar
    width: 280; height: 800; visible: true
    SidebarView { anchors.fill: parent; sidebar: host.sidebar }
}
)", QUrl(QStringLiteral("qrc:/bench/Sidebar.qml")), {{QStringLiteral("sidebar"), QVariant::fromValue(f.sidebar.get())}});
    frame();
  }
  ~World() {
    window.reset();
    f.stop();
  }
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
};

// One round's CPU and wall time, from the action to its drawn frame.
struct Round {
  double cpu = 0;
  double wall = 0;
};
template <typename Action>
Round timed(World& w, Action action) {
  QElapsedTimer clock;
  clock.start();
  const double t0 = threadCpuSeconds();
  action();
  w.frame();
  return {threadCpuSeconds() - t0, static_cast<double>(clock.nsecsElapsed()) / 1e9};
}

std::map<std::string, double> costAt200;

// The median round: one round that meets the stand-in's or the allocator's
// housekeeping says nothing about the action.
void report(benchmark::State& state, const std::string& name, int count, std::vector<double> rounds,
            std::vector<double> walls) {
  std::sort(rounds.begin(), rounds.end());
  std::sort(walls.begin(), walls.end());
  const double perAction = rounds.at(rounds.size() / 2);
  state.counters["chats"] = count;
  state.counters["cpu_ms"] = perAction * 1000;
  state.counters["cpu_ms_max"] = rounds.back() * 1000;
  state.counters["wall_ms"] = walls.at(walls.size() / 2) * 1000;
  state.counters["wall_ms_max"] = walls.back() * 1000;
  if (count == 200) costAt200[name] = perAction;
  if (costAt200.count(name)) state.counters["vs_200"] = perAction / costAt200[name];
}

void BM_SelectChat(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World w(count);
  const Chat a = w.chat().chats().at(3);
  const Chat b = w.chat().chats().at(4);
  // Each chat opened once before, as a user moving between two chats does.
  test::wait(w.chat().selectChat(a));
  test::wait(w.chat().selectChat(b));
  w.frame();
  bool toA = true;
  std::vector<double> rounds;
  std::vector<double> walls;
  for (auto _ : state) {
    const Chat& next = toA ? a : b;
    toA = !toA;
    const Round r = timed(w, [&] {
      w.f.controller->navigation()->setSelectedSection(SidebarSection::Chats);
      test::wait(w.chat().selectChat(next));
    });
    rounds.push_back(r.cpu);
    walls.push_back(r.wall);
    state.SetIterationTime(r.cpu);
  }
  report(state, "select", count, rounds, walls);
}

void BM_PinChat(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World w(count);
  // One chat is a favourite already, so the favourites' header stays.
  test::wait(w.chat().toggleFavorite(w.chat().chats().at(0)));
  w.frame();
  std::vector<double> rounds;
  std::vector<double> walls;
  for (auto _ : state) {
    const Chat chat = w.chat().chats().at(5);
    const Round r = timed(w, [&] { test::wait(w.chat().toggleFavorite(chat)); });
    rounds.push_back(r.cpu);
    walls.push_back(r.wall);
    state.SetIterationTime(r.cpu);
    // Unpinned again, unmeasured, so every round pins the same way.
    const int row = w.chat().chatsModel()->indexOfId(chat.id);
    test::wait(w.chat().toggleFavorite(w.chat().chats().at(row)));
    w.frame();
  }
  report(state, "pin", count, rounds, walls);
}

}  // namespace

BENCHMARK(BM_SelectChat)
    ->Arg(200)
    ->Arg(bench::sized(20000, 400))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(40, 2));
BENCHMARK(BM_PinChat)
    ->Arg(200)
    ->Arg(bench::sized(20000, 400))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(40, 2));

int main(int argc, char** argv) {
  return bench::runViewBenchmarks(argc, argv, [] {
    qputenv("QT_LOGGING_RULES", "zorva.info=false");
    test::prepareWebEngine();
  }, {});
}
