// The skills page with 20 and 2,000 skills: opening it in a window already on
// screen (the page model, the view and its first drawn frame) and one letter
// typed into an empty search (the filter in C++ and the rows the grid builds
// for it, up to the drawn frame). Main-thread CPU time, wall time beside it.
// Both show one screenful whatever the number of skills, so the goal is on
// the totals: "vs_20", the cost with 2,000 skills over that with 20 in the
// same run, must stay within 1.5 (a cost per skill would shrink with the
// count and could not fail).
#include "BenchSupport.h"
#include "BenchViews.h"
#include "agent/AgentSkillsService.h"
#include "agentviewmodel/AgentSkillsPage.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;

namespace {

using bench::deliverEvents;
using bench::threadCpuSeconds;

// Skills spread over the categories, about half of them with the letter searched.
QList<AgentSkill> makeSkills(int count) {
  static const QStringList words = {QStringLiteral("github helper"), QStringLiteral("notes sync"),
                                    QStringLiteral("slack bridge"), QStringLiteral("image tools"),
                                    QStringLiteral("hue lights"), QStringLiteral("weather now"),
                                    QStringLiteral("tmux control")};
  QList<AgentSkill> out;
  for (int i = 0; i < count; ++i) {
    AgentSkill s;
    s.name = QStringLiteral("skill-%1").arg(i);
    s.description = words.at(i % words.size()) + QStringLiteral(" number ") + QString::number(i);
    s.emoji = QStringLiteral("🧩");
    s.eligible = i % 3 != 0;
    s.disabled = i % 5 == 0;
    out << s;
  }
  return out;
}

// A window that stays, as the main window does, with the skills page loaded
// into it when the section opens: what opening costs is the page, not the
// window.
struct PageWindow {
  AgentSkillsService service;
  std::unique_ptr<AgentSkillsPage> page;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* place = nullptr;

  explicit PageWindow(int count) {
    service.setSkills(makeSkills(count));
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Agent
Window {
    id: host
    property var page: null
    property alias place: place
    width: 940; height: 700; visible: true
    Loader {
        id: place
        anchors.fill: parent
        active: false
        sourceComponent: AgentSkillsView { page: host.page }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Skills.qml")));
    place = window->property("place").value<QObject*>();
    frame();
  }

  void open() {
    page = std::make_unique<AgentSkillsPage>(service);
    window->setProperty("page", QVariant::fromValue(static_cast<QObject*>(page.get())));
    place->setProperty("active", true);
    frame();
  }
  void close() {
    place->setProperty("active", false);
    window->setProperty("page", QVariant::fromValue(static_cast<QObject*>(nullptr)));
    frame();
    page.reset();
  }
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
};

double openAt20 = 0;
double filterAt20 = 0;

void report(benchmark::State& state, int count, double cpu, double wall, double& at20) {
  const double each = cpu / static_cast<double>(state.iterations());
  state.counters["skills"] = count;
  state.counters["cpu_ms"] = each * 1e3;
  state.counters["wall_ms"] = wall / static_cast<double>(state.iterations()) * 1e3;
  state.counters["us_per_skill"] = each / count * 1e6;
  if (count == 20) at20 = each;
  if (at20 > 0) state.counters["vs_20"] = each / at20;
}

void BM_SkillsPageOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PageWindow w(count);
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double t0 = threadCpuSeconds();
    w.open();
    const double spent = threadCpuSeconds() - t0;
    wall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    cpu += spent;
    state.SetIterationTime(spent);
    w.close();
  }
  report(state, count, cpu, wall, openAt20);
}

void BM_SkillsPageFilter(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PageWindow w(count);
  w.open();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    w.page->setSearchText(QString());
    w.frame();
    QElapsedTimer clock;
    clock.start();
    const double t0 = threadCpuSeconds();
    w.page->setSearchText(QStringLiteral("h"));
    w.frame();
    const double spent = threadCpuSeconds() - t0;
    wall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  state.counters["rows"] = w.page->rows()->rowCount();
  report(state, count, cpu, wall, filterAt20);
}

}  // namespace

BENCHMARK(BM_SkillsPageOpen)
    ->Arg(20)
    ->Arg(bench::sized(2000, 40))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(20, 1));
BENCHMARK(BM_SkillsPageFilter)
    ->Arg(20)
    ->Arg(bench::sized(2000, 40))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(20, 1));

int main(int argc, char** argv) { return bench::runViewBenchmarks(argc, argv, {}, {}); }
