// The git panel (Zorva.Git's GitPanel in an offscreen window) on large
// repositories made with git fast-import in a temporary folder: refreshing
// the panel with 100 and with 10,000 changed files (20,000 commits), and the
// panel coming on screen with the commit graph of 100 and of 20,000 commits.
// Each is measured as wall time until the rows are built and drawn, which the
// user waits for, beside the window thread's own CPU time and its longest
// stall (a 1 ms timer's largest gap while git works): git runs as child
// processes the window thread never waits for. The goals are on the whole
// action, the small case being mostly fixed cost: the graph's first screen
// (one screen either way) with 20,000 commits within 1.5 times that with 100
// ("vs_100"); the refresh with 10,000 changed files within 1 s of wall time in
// an optimised build ("per_unit_us", per changed file, is shown for the
// trend; its ratio to the 100-file refresh shrinks with the count and says
// nothing).
#include "BenchSupport.h"
#include "BenchViews.h"
#include "gitui/GitPanelViewModel.h"
#include "gitui/GitPanelRowsModel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;
using bench::threadCpuSeconds;

namespace {

QTemporaryDir* workspace = nullptr;

// A window already on screen, into which the panel is loaded as the agent
// panel loads it.
struct PanelWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* place = nullptr;

  PanelWindow() {
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Git
Window {
    id: host
    property string repo
    property alias place: place
    width: 360; height: 800; visible: true
    Loader {
        id: place
        anchors.fill: parent
        active: false
        sourceComponent: GitPanel { workingDirectory: host.repo; toolCallCount: 0 }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/GitPanel.qml")));
    place = window->property("place").value<QObject*>();
    frame();
  }
  GitPanelViewModel* open(const QString& repo) {
    window->setProperty("repo", repo);
    place->setProperty("active", true);
    auto* panel = place->property("item").value<QObject*>();
    return panel ? qobject_cast<GitPanelViewModel*>(panel->property("viewModel").value<QObject*>()) : nullptr;
  }
  void close() {
    place->setProperty("active", false);
    frame();
  }
  void frame() {
    bench::deliverEvents();
    window->grabWindow();
  }
};

void git(const QString& dir, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start(QStringLiteral("git"), args);
  if (!input.isEmpty()) p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(600000) || p.exitCode() != 0)
    qFatal("git %s failed: %s", qPrintable(args.join(QLatin1Char(' '))), p.readAllStandardError().constData());
}

// A repository of `commits` commits whose last one holds `files` files, every
// one of them then changed in the working tree.
QString makeRepository(int commits, int files) {
  const QString path = workspace->path() + QStringLiteral("/repo-%1-%2").arg(commits).arg(files);
  if (QFileInfo::exists(path)) return path;
  QDir().mkpath(path);
  git(path, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
  QByteArray stream;
  auto data = [&](const QByteArray& bytes) {
    stream += "data " + QByteArray::number(bytes.size()) + "\n" + bytes + "\n";
  };
  for (int i = 1; i <= commits; ++i) {
    stream += "commit refs/heads/main\nmark :" + QByteArray::number(i) + "\n";
    stream += "committer Bench <bench@zorva.local> " + QByteArray::number(1700000000 + i) + " +0000\n";
    data("change " + QByteArray::number(i));
    if (i > 1) stream += "from :" + QByteArray::number(i - 1) + "\n";
    stream += "M 644 inline history.txt\n";
    data("line " + QByteArray::number(i) + "\n");
    if (i == commits)
      for (int f = 0; f < files; ++f) {
        stream += "M 644 inline src/part" + QByteArray::number(f % 100) + "/file" + QByteArray::number(f) + ".c\n";
        data("int value = " + QByteArray::number(f) + ";\n");
      }
  }
  git(path, {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, stream);
  git(path, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("main")});
  for (int f = 0; f < files; ++f) {
    QFile file(path + QStringLiteral("/src/part%1/file%2.c").arg(f % 100).arg(f));
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot change a file");
    file.write("int value = -1;\n");
  }
  return path;
}

// The window thread's longest gap between ticks of a 1 ms timer.
class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(1);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void start() {
    clock_.start();
    last_ = 0;
    longest_ = 0;
    timer_.start();
  }
  double stopMs() {
    timer_.stop();
    return static_cast<double>(longest_) / 1e6;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

// Waits in the event loop (not a busy loop), so the window thread's CPU time
// is the panel's own work.
bool refreshed(GitPanelViewModel& panel) {
  if (!panel.service()) return false;
  if (panel.service()->isRefreshing()) {
    QEventLoop loop;
    QObject::connect(panel.service(), &GitService::refreshFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return !panel.service()->isRefreshing();
}

// Each round's wall time and window-thread CPU time, and the longest stall of all.
struct Rounds {
  std::vector<double> wall;
  std::vector<double> cpu;
  double stall = 0;
};

// `prepare` runs before each round, outside the measure.
Rounds measure(benchmark::State& state, const std::function<void()>& round,
               const std::function<void()>& prepare = {}) {
  Rounds rounds;
  StallMeter meter;
  for (auto _ : state) {
    if (prepare) prepare();
    QElapsedTimer t;
    meter.start();
    t.start();
    const double c0 = threadCpuSeconds();
    round();
    const double spent = static_cast<double>(t.nsecsElapsed()) / 1e9;
    rounds.cpu.push_back(threadCpuSeconds() - c0);
    rounds.stall = std::max(rounds.stall, meter.stopMs());
    rounds.wall.push_back(spent);
    state.SetIterationTime(spent);
  }
  return rounds;
}

std::map<std::string, double> atSmall;

void report(benchmark::State& state, const std::string& name, bool small, double unitCount, Rounds rounds) {
  std::vector<double>& wall = rounds.wall;
  std::vector<double>& cpu = rounds.cpu;
  const double stall = rounds.stall;
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  const double perUnit = wall.at(wall.size() / 2) / unitCount;
  state.counters["wall_ms"] = wall.at(wall.size() / 2) * 1000;
  state.counters["ui_cpu_ms"] = cpu.at(cpu.size() / 2) * 1000;
  state.counters["ui_max_stall_ms"] = stall;
  state.counters["per_unit_us"] = perUnit * 1e6;
  if (small) atSmall[name] = perUnit;
  if (atSmall.count(name)) state.counters["vs_100"] = perUnit / atSmall[name];
}

// One refresh of a panel already on screen, per changed file.
void BM_RefreshPerChangedFile(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const QString repo = makeRepository(files == 100 ? 100 : bench::sized(20000, 200), files);
  PanelWindow w;
  GitPanelViewModel* shown = w.open(repo);
  if (!shown) qFatal("the panel did not load");
  GitPanelViewModel& panel = *shown;
  if (!refreshed(panel) || panel.service()->changedFiles().size() != files) qFatal("the changes did not load");
  w.frame();
  // Every round finds one file more or less changed, so the rows are built
  // again (a refresh that finds the same files builds none).
  QFile first(repo + QStringLiteral("/src/part0/file0.c"));
  bool restored = false;
  Rounds rounds = measure(state, [&] {
    panel.refresh();
    if (!refreshed(panel)) qFatal("the refresh did not end");
    w.frame();
  }, [&] {
    restored = !restored;
    if (!first.open(QIODevice::WriteOnly)) qFatal("cannot change a file");
    first.write(restored ? "int value = 0;\n" : "int value = -1;\n");
    first.close();
  });
  state.counters["files"] = files;
  report(state, "refresh", files == 100, files, rounds);
}

// A panel coming on screen until its graph's rows are built.
void BM_GraphFirstScreen(benchmark::State& state) {
  const int commits = static_cast<int>(state.range(0));
  const QString repo = makeRepository(commits, 1);
  git(repo, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--"), QStringLiteral(".")});
  PanelWindow w;
  Rounds rounds = measure(state, [&] {
    GitPanelViewModel* panel = w.open(repo);
    if (!panel || !refreshed(*panel)) qFatal("the panel did not load");
    if (panel->service()->recentCommits().size() != 15 || panel->rows()->indexOf(QStringLiteral("graph")) < 0)
      qFatal("the graph did not show 15 commits");
    w.frame();
  }, [&] { w.close(); });
  state.counters["commits"] = commits;
  report(state, "graph", commits == 100, 1, rounds);
}

}  // namespace

BENCHMARK(BM_RefreshPerChangedFile)
    ->Arg(100)
    ->Arg(bench::sized(10000, 200))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(9, 1));
BENCHMARK(BM_GraphFirstScreen)
    ->Arg(100)
    ->Arg(bench::sized(20000, 200))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(15, 1));

int main(int argc, char** argv) {
  std::unique_ptr<QTemporaryDir> dir;
  return bench::runViewBenchmarks(
      argc, argv,
      [&] {
        qputenv("QT_LOGGING_RULES", "zorva.info=false");
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        dir = std::make_unique<QTemporaryDir>();
        workspace = dir.get();
        qputenv("GIT_CONFIG_GLOBAL", (dir->path() + QStringLiteral("/gitconfig")).toUtf8());
      },
      [&] {
        workspace = nullptr;
        dir.reset();
      });
}
