// The projects list's search with 50 and 5,000 projects: a one-letter query
// typed into an empty search, up to the drawn frame that shows its matches
// (the filter and the rows the list builds for them). Measured as main-thread
// CPU time; "per_project_vs_50" is the cost per project over that with 50
// projects in the same run, which must stay within 1.5.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "projectsviewmodel/ProjectListModel.h"
#include "projectsviewmodel/ProjectSearchModel.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ProjectsPlugin)

using namespace zorva;

namespace {

using bench::deliverEvents;
using bench::threadCpuSeconds;

// Names like the ones people give, about half of them with the letter searched.
QList<Project> projects(int count) {
  static const QStringList words = {QStringLiteral("Отчёт"), QStringLiteral("Дом"), QStringLiteral("Учёба"),
                                    QStringLiteral("Работа"), QStringLiteral("Идеи"), QStringLiteral("Книги")};
  QList<Project> out;
  for (int i = 0; i < count; ++i) {
    Project p;
    p.id = i + 1;
    p.name = words.at(i % words.size()) + QLatin1Char(' ') + QString::number(i);
    p.description = QStringLiteral("Описание проекта %1").arg(i);
    p.createdAt = QStringLiteral("2026-01-15T10:00:00.000Z");
    out << p;
  }
  return out;
}

struct ListWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  ProjectListModel list;
  ProjectSearchModel* search = nullptr;

  explicit ListWindow(int count) {
    list.setProjects(projects(count));
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Projects
Window {
    width: 900; height: 700; visible: true
    property alias search: results
    ListView {
        anchors.fill: parent
        model: ProjectSearchModel { id: results }
        delegate: ProjectRow {
            required property var model
            width: ListView.view.width
            name: model.name
            description: model.description
            createdAt: model.createdAt
        }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Projects.qml")));
    search = window->property("search").value<ProjectSearchModel*>();
    search->setSourceModel(&list);
    frame();
  }
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
};

double perProjectAt50 = 0;

void BM_ProjectSearch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ListWindow w(count);
  double cpu = 0;
  for (auto _ : state) {
    w.search->setQuery(QString());
    w.frame();
    const double t0 = threadCpuSeconds();
    w.search->setQuery(QStringLiteral("о"));
    w.frame();
    const double spent = threadCpuSeconds() - t0;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  const double perProject = cpu / static_cast<double>(state.iterations()) / count;
  state.counters["projects"] = count;
  state.counters["matches"] = w.search->count();
  state.counters["us_per_project"] = perProject * 1e6;
  if (count == 50) perProjectAt50 = perProject;
  if (perProjectAt50 > 0) state.counters["per_project_vs_50"] = perProject / perProjectAt50;
}

}  // namespace

BENCHMARK(BM_ProjectSearch)->Arg(50)->Arg(zorva::bench::sized(5000, 100))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(zorva::bench::sized(20, 1));

int main(int argc, char** argv) {
  return zorva::bench::runViewBenchmarks(argc, argv, [] { qputenv("QT_LOGGING_RULES", "zorva.info=false"); }, {});
}
