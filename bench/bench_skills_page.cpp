// The skills page with 20 and 2,000 skills: opening it (the page model, the
// view and its first drawn frame) and one letter typed into an empty search
// (the filter in C++ and the rows the grid builds for it, up to the drawn
// frame). Main-thread CPU time; "per_skill_vs_20" is the cost per skill over
// that with 20 skills in the same run, which must stay within 1.5.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "agent/AgentSkillsService.h"
#include "agentviewmodel/AgentSkillsPage.h"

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

struct PageWindow {
  AgentSkillsService service;
  std::unique_ptr<AgentSkillsPage> page;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;

  explicit PageWindow(int count) {
    service.setSkills(makeSkills(count));
    bench::prepareEngine(engine);
  }

  void open() {
    page = std::make_unique<AgentSkillsPage>(service);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Agent
Window {
    id: host
    required property var page
    width: 940; height: 700; visible: true
    AgentSkillsView { anchors.fill: parent; page: host.page }
}
)", QUrl(QStringLiteral("qrc:/bench/Skills.qml")),
        {{QStringLiteral("page"), QVariant::fromValue(static_cast<QObject*>(page.get()))}});
    frame();
  }
  void close() {
    window.reset();
    page.reset();
  }
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
};

double perSkillOpenAt20 = 0;
double perSkillFilterAt20 = 0;

void report(benchmark::State& state, int count, double cpu, double& at20) {
  const double perSkill = cpu / static_cast<double>(state.iterations()) / count;
  state.counters["skills"] = count;
  state.counters["us_per_skill"] = perSkill * 1e6;
  if (count == 20) at20 = perSkill;
  if (at20 > 0) state.counters["per_skill_vs_20"] = perSkill / at20;
}

void BM_SkillsPageOpen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PageWindow w(count);
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = threadCpuSeconds();
    w.open();
    const double spent = threadCpuSeconds() - t0;
    cpu += spent;
    state.SetIterationTime(spent);
    w.close();
  }
  report(state, count, cpu, perSkillOpenAt20);
}

void BM_SkillsPageFilter(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  PageWindow w(count);
  w.open();
  double cpu = 0;
  for (auto _ : state) {
    w.page->setSearchText(QString());
    w.frame();
    const double t0 = threadCpuSeconds();
    w.page->setSearchText(QStringLiteral("h"));
    w.frame();
    const double spent = threadCpuSeconds() - t0;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  state.counters["rows"] = w.page->rows()->rowCount();
  report(state, count, cpu, perSkillFilterAt20);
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
