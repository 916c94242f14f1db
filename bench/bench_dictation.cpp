// Dictation's hot key on a real X server (run it through scripts/with-xvfb):
//  1. From the second Control press of a double tap (sent with XTest) to the
//     recorder started, beside the time XTest takes to bring one plain key
//     press to a window (the floor); goal: at most 3× the floor.
//  2. The key watcher's CPU time while other keys are typed 20 times a
//     second for 30 s (argument: seconds), beside the same time with no
//     watcher; goal: at most 1% of one core.
#include "BenchRun.h"
#include "dictation/DictationTestSupport.h"
#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
#include "dictation/GlobalHotkeyManager.h"
#include "platform/MicrophoneAccess.h"
#include "platform/UserDefaults.h"
#include "platform/X11Keyboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace zorva;

namespace {

class KeyWindow : public QRasterWindow {
 public:
  std::function<void()> onKey;

 protected:
  void keyPressEvent(QKeyEvent*) override {
    if (onKey) onKey();
  }
};

double median(QList<double> v) {
  std::sort(v.begin(), v.end());
  return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Types `a` 20 times a second from a connection of its own on another thread.
double cpuWhileTyping(int seconds) {
  std::atomic<bool> done{false};
  std::thread typist([&] {
    X11Keyboard keys;
    while (!done) {
      keys.sendKey(XK_a);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const double start = threadCpuSeconds();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  const double cpu = threadCpuSeconds() - start;
  done = true;
  typist.join();
  return cpu;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : bench::sized(30, 1);
  if (!X11Keyboard::unavailableReason().isEmpty()) {
    std::fprintf(stderr, "needs an X11 display: run through scripts/with-xvfb\n");
    return 1;
  }
  QTemporaryDir dir;
  UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
  defaults.set(AccessibilityPermissionManager::grantKey, true);
  X11Keyboard watcher;
  X11Keyboard typist;

  // The floor: one XTest key press to a window.
  KeyWindow window;
  window.resize(200, 100);
  window.show();
  window.requestActivate();
  if (!QTest::qWaitForWindowActive(&window)) {
    std::fprintf(stderr, "the test window never became active\n");
    return 1;
  }
  QList<double> floor;
  QElapsedTimer clock;
  bool arrived = false;
  window.onKey = [&] {
    floor.append(double(clock.nsecsElapsed()) / 1e6);
    arrived = true;
  };
  for (int i = 0; i < bench::sized(40, 3); ++i) {
    arrived = false;
    clock.start();
    typist.sendKey(XK_b);
    while (!arrived) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QTest::qWait(20);
  }
  window.onKey = nullptr;
  window.hide();

  // The double tap to the recorder started, through the real service.
  AudioRecorderManager recorder(Clock::system(), [] { return std::make_unique<test::FakeAudioInput>(); }, dir.path());
  GlobalHotkeyManager hotkey(defaults, watcher);
  AccessibilityPermissionManager accessibility(defaults, Clock::system(), [] { return QString(); });
  DictationService::Dependencies deps;
  deps.defaults = &defaults;
  deps.clock = &Clock::system();
  deps.recorder = &recorder;
  deps.hotkey = &hotkey;
  deps.accessibility = &accessibility;
  deps.microphone = &MicrophoneAccess::system();
  deps.transcribe = [](QString) -> QCoro::Task<QString> { co_return QString(); };
  DictationService service(deps);
  service.setup();
  QList<double> tap;
  bool started = false;
  QObject::connect(&recorder, &AudioRecorderManager::isRecordingChanged, [&] {
    if (!recorder.isRecording()) return;
    tap.append(double(clock.nsecsElapsed()) / 1e6);
    started = true;
  });
  for (int i = 0; i < bench::sized(30, 3); ++i) {
    typist.sendKey(XK_Control_L);
    QTest::qWait(60);
    started = false;
    clock.start();
    typist.sendKey(XK_Control_L);
    while (!started) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    service.cancelDictation();
    QTest::qWait(450);
  }
  std::printf("double tap to recorder started: %.3f ms (median of %lld)\n", median(tap), qlonglong(tap.size()));
  std::printf("XTest key to a window (floor):   %.3f ms (median of %lld)\n", median(floor), qlonglong(floor.size()));
  std::printf("ratio: %.2f (goal <= 3)\n", median(tap) / std::max(median(floor), 1e-6));

  // Idle watching while other keys are typed.
  watcher.stop();
  const double reference = cpuWhileTyping(seconds);
  watcher.start();
  const double watching = cpuWhileTyping(seconds);
  std::printf("watcher CPU over %d s of typing: %.1f ms (%.3f%% of a core); without the watcher: %.1f ms\n", seconds,
              watching * 1000, watching / seconds * 100, reference * 1000);
  std::printf("ratio to one core: %.4f%% (goal <= 1%%)\n", (watching - reference) / seconds * 100);
  return 0;
}
