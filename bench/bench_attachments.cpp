// The composer's attachment row in an offscreen window: adding N files at
// once (as a drop of N files does, half pictures and half documents), up to
// the frame that shows the row. Measured as main-thread CPU per file added;
// "per_file_vs_20" compares with 20 files in the same run and must stay at
// or below 1.5 (the row builds the items in view, not one per file, and the
// pictures' thumbnails are decoded off the window's thread). "items_built"
// counts the row's items alive after the frame; it may not grow with N.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "chatviewmodel/ChatViewModel.h"
#include "composer/ComposerController.h"
#include "composer/FileIntake.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

Q_IMPORT_QML_PLUGIN(Zorva_ComposerPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)

using namespace zorva;

namespace {

using bench::deliverEvents;
using bench::threadCpuSeconds;

int countNamed(QQuickItem* from, const char* name) {
  int n = from->objectName() == QLatin1String(name) ? 1 : 0;
  for (QQuickItem* child : from->childItems()) n += countNamed(child, name);
  return n;
}

const char* windowQml = R"(
import QtQuick
import QtQuick.Window
import Zorva.Composer
Window {
    id: window
    property ComposerController composer
    width: 900
    height: 200
    visible: true
    AttachmentPreviews { width: parent.width; composer: window.composer }
}
)";

struct Screen {
  bench::ManualClock clock;
  bench::SilentBackend backend;
  std::unique_ptr<ChatViewModel> vm;
  std::unique_ptr<FileIntake> intake;
  std::unique_ptr<ComposerController> composer;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QTemporaryDir files;
  QList<QString> staged;  // a staged picture or document per file, alternating

  Screen() {
    ChatViewModel::Dependencies deps;
    deps.backend = &backend;
    deps.clock = &clock;
    vm = std::make_unique<ChatViewModel>(deps);
    intake = std::make_unique<FileIntake>(*vm);
    ComposerController::Dependencies c;
    c.chat = vm.get();
    c.intake = intake.get();
    c.clock = &clock;
    composer = std::make_unique<ComposerController>(c);
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, windowQml, QUrl(QStringLiteral("qrc:/bench/Attachments.qml")), {{"composer", QVariant::fromValue<QObject*>(composer.get())}});
    nextFrame();
  }

  // Staged copies of distinct files, as the intake leaves them.
  void prepare(int count) {
    for (int i = static_cast<int>(staged.size()); i < count; ++i) {
      if (i % 2 == 0) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        staged << *staging::writeData(png, QStringLiteral("photo-%1.png").arg(i));
      } else {
        staged << *staging::writeData("%PDF-1.4 bench", QStringLiteral("report-%1.pdf").arg(i));
      }
    }
  }

  void nextFrame() {
    deliverEvents();
    window->grabWindow();
  }
};

std::unique_ptr<Screen> theScreen;
double cpuPerFileAt20 = 0;

void BM_AddAttachments(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!theScreen) theScreen = std::make_unique<Screen>();
  Screen& s = *theScreen;
  s.prepare(count);
  double cpu = 0;
  double built = 0;
  for (auto _ : state) {
    s.vm->clearFileAttachments();
    s.nextFrame();
    const double cpu0 = threadCpuSeconds();
    for (int i = 0; i < count; ++i) {
      const QString& path = s.staged.at(i);
      const QString name = QFileInfo(path).fileName().section(QLatin1Char('-'), 5);
      s.vm->addFileAttachment(name, QFileInfo(path).size(), supportedfiletypes::preferredMIMEType(name),
                              QUrl::fromLocalFile(path));
    }
    s.nextFrame();
    const double spent = threadCpuSeconds() - cpu0;
    state.SetIterationTime(spent);
    cpu += spent;
    built += countNamed(s.window->contentItem(), "imageAttachment") + countNamed(s.window->contentItem(), "fileAttachmentChip");
  }
  const double perFile = cpu / static_cast<double>(count) / static_cast<double>(state.iterations());
  if (count == 20) cpuPerFileAt20 = perFile;
  state.counters["files"] = count;
  state.counters["us_per_file"] = perFile * 1e6;
  state.counters["items_built"] = built / static_cast<double>(state.iterations());
  if (cpuPerFileAt20 > 0) state.counters["per_file_vs_20"] = perFile / cpuPerFileAt20;
}

}  // namespace

BENCHMARK(BM_AddAttachments)->Arg(20)->Arg(bench::sized(100, 5))->Arg(bench::sized(400, 10))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::sized(5, 1));

int main(int argc, char** argv) {
  return zorva::bench::runViewBenchmarks(argc, argv, {}, [] { theScreen.reset(); });
}
