// The media section's images tab in an offscreen window. Opening: the tab
// with 20 and with 2,000 images, from the section's creation to its first
// drawn frame (only the visible cells are built; pictures are decoded off the
// window's thread), as main-thread CPU time; "open_vs_20" is the cost with
// 2,000 over that with 20 in the same run, which must stay within 1.5.
// Scrolling: the 2,000-image grid moved through from top to bottom once its
// pictures are on disk and in memory, a frame per step; "worst_frame_ms" and
// "p95_frame_ms" must stay under 16 ("frames_over_16ms" counts the
// exceptions), "frame_vs_still" is the mean scrolling
// frame over a frame that moves nothing, in the same run.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "api/APIClient.h"
#include "cache/DataCacheManager.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "media/MediaService.h"
#include "mediaviewmodel/MediaViewModel.h"
#include "platform/AppInfo.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/QuickTestSupport.h"

#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)

using namespace zorva;
using bench::deliverEvents;
using bench::threadCpuSeconds;

namespace {

QStringList links(int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QStringLiteral("https://media.example/gallery/%1.png").arg(i);
  return out;
}

// Every link's picture stored in the gallery's image store (memory and disk).
void storePictures(const QStringList& urls) {
  ImageStore& store = ImageCacheManager::shared().store();
  for (int i = 0; i < urls.size(); ++i) {
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((i * 37) % 360, 140, 200));
    store.set(picture, QUrl(urls.at(i)));
  }
  test::spinUntil([&] { return store.pendingWrites() == 0; }, 120000);
}

// The section over a view model whose lists come from the disk cache; the
// service is a closed loopback port, so no reply ever changes them.
struct SectionWindow {
  std::unique_ptr<APIClient> client;
  std::unique_ptr<MediaService> service;
  std::unique_ptr<DataCacheManager> cache;
  std::unique_ptr<MediaViewModel> viewModel;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QObject* loader = nullptr;

  explicit SectionWindow(int count) {
    client = std::make_unique<APIClient>(
        AppInfo(QJsonObject{{QStringLiteral("ZorvaAPIBaseURL"), QStringLiteral("http://127.0.0.1:9/api/v1")}}),
        SecretStore::system(), UserDefaults::standard());
    service = std::make_unique<MediaService>(*client);
    cache = std::make_unique<DataCacheManager>(UserDefaults::standard(), Clock::system());
    cache->cacheMediaImages(links(count));
    MediaViewModel::Dependencies deps;
    deps.service = service.get();
    deps.cache = cache.get();
    deps.preloadImages = [](const QStringList&) {};
    deps.probeVideo = [](QUrl) -> QCoro::Task<void> { co_return; };
    viewModel = std::make_unique<MediaViewModel>(std::move(deps));
    // The disk's list is read off the window's thread: the section opens on
    // it once it has come, as it does for a user coming back to it.
    viewModel->load(false);
    test::spinUntil([&] { return viewModel->userImages().size() == count; }, 30000);
    bench::prepareEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("benchViewModel"), viewModel.get());
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Media
Window {
    width: 900; height: 700; visible: true
    property alias loader: loader
    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: MediaSection { viewModel: benchViewModel }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/Media.qml")));
    loader = window->property("loader").value<QObject*>();
    frame();
  }
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
  QQuickItem* grid() { return test::findItem(window->contentItem(), QStringLiteral("imageGrid")); }
};

double openAt20 = 0;

void BM_OpenImagesTab(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  storePictures(links(count));
  SectionWindow w(count);
  double cpu = 0;
  for (auto _ : state) {
    w.loader->setProperty("active", false);
    w.frame();
    const double t0 = threadCpuSeconds();
    w.loader->setProperty("active", true);
    w.frame();
    const double spent = threadCpuSeconds() - t0;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  const double perOpen = cpu / static_cast<double>(state.iterations());
  state.counters["images"] = count;
  state.counters["cells_built"] = w.grid() ? w.grid()->property("count").toInt() > 0 ? w.grid()->childItems().first()->childItems().size() : 0 : 0;
  state.counters["open_ms"] = perOpen * 1e3;
  if (count == 20) openAt20 = perOpen;
  if (openAt20 > 0) state.counters["open_vs_20"] = perOpen / openAt20;
}

void BM_ScrollImages(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  storePictures(links(count));
  SectionWindow w(count);
  w.loader->setProperty("active", true);
  w.frame();
  QQuickItem* grid = w.grid();
  const double step = 90;  // a brisk wheel: about a third of a row per frame
  // A pass to let every cell's pop-in run out of the way of the measure.
  auto pass = [&](QList<double>* frames) {
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    grid->setProperty("contentY", grid->property("originY").toDouble() - grid->property("topMargin").toDouble());
    w.frame();
    for (double y = 0; y < end; y += step) {
      const double t0 = threadCpuSeconds();
      grid->setProperty("contentY", grid->property("originY").toDouble() + y);
      w.frame();
      if (frames) frames->append(threadCpuSeconds() - t0);
    }
  };
  pass(nullptr);
  QList<double> frames;
  QList<double> still;
  for (auto _ : state) {
    frames.clear();
    pass(&frames);
    still.clear();
    for (int i = 0; i < 30; ++i) {
      const double t0 = threadCpuSeconds();
      w.frame();
      still.append(threadCpuSeconds() - t0);
    }
    double sum = 0;
    for (double f : frames) sum += f;
    state.SetIterationTime(sum);
  }
  const auto worst = std::max_element(frames.begin(), frames.end());
  state.counters["worst_frame_at"] = worst == frames.end() ? -1 : static_cast<double>(worst - frames.begin());
  std::sort(frames.begin(), frames.end());
  double mean = 0, stillMean = 0;
  for (double f : frames) mean += f;
  for (double f : still) stillMean += f;
  mean /= std::max<qsizetype>(frames.size(), 1);
  stillMean /= std::max<qsizetype>(still.size(), 1);
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["frames_over_16ms"] =
      static_cast<double>(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 0.016; }));
  state.counters["worst_frame_ms"] = frames.isEmpty() ? 0 : frames.last() * 1e3;
  state.counters["p95_frame_ms"] = frames.isEmpty() ? 0 : frames.at(static_cast<int>(frames.size() * 0.95)) * 1e3;
  state.counters["mean_frame_ms"] = mean * 1e3;
  state.counters["frame_vs_still"] = stillMean > 0 ? mean / stillMean : 0;
}

}  // namespace

BENCHMARK(BM_OpenImagesTab)
    ->Arg(20)
    ->Arg(bench::sized(2000, 40))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(20, 1));
BENCHMARK(BM_ScrollImages)
    ->Arg(bench::sized(2000, 40))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::sized(2, 1));

int main(int argc, char** argv) {
  return bench::runViewBenchmarks(argc, argv, [] { qputenv("QT_LOGGING_RULES", "zorva.info=false"); }, [] {});
}
