// The agent panel's terminal under a flood: 20 MB of text and colour escapes
// written by a program in the shell (cat) reach the drawn screen of the
// terminal view in an offscreen window. The reference in the same run feeds
// the same bytes straight into libvterm. "rate_vs_libvterm" is the terminal's
// rate over the reference's and must stay at 0.5 or above (the pseudo-
// terminal, the view and the drawing cost at most as much again), as is
// "window_thread_cpu_rate_vs_libvterm", the same on the window thread's CPU
// time, which a machine busy with other work distorts less;
// "longest_main_thread_stall_ms" is the most the window's thread worked
// without coming back to its event loop (the CPU time between two ticks of a
// 5 ms timer) while the flood streamed, and must stay under 16.
//
// The guard before the emulation on its own: "guard_vs_libvterm" is its time
// over the flood against the reference's on the same bytes (it must stay
// under 0.5); "hostile_ns_per_byte_ratio" is its cost per byte on hostile
// output (CSI sequences of thousands of parameters, cut characters, C1
// controls, repeats) eight times larger over the same output once, and must
// stay under 1.5: the guard costs in proportion to what it is given.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "TerminalItem.h"
#include "agentviewmodel/TerminalOutputGuard.h"
#include "agentviewmodel/TerminalSession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include <vterm.h>

Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)

using namespace zorva;

namespace {

const qsizetype floodBytes = bench::sized<qsizetype>(20 * 1000 * 1000, 200 * 1000);
constexpr int rows = 40;
constexpr int columns = 120;

// Lines of words in the sixteen colours, bold and underlined runs, a 256-colour
// and a true-colour run, each line ended as a program ends it.
QByteArray makeFlood() {
  QByteArray out;
  out.reserve(floodBytes + 256);
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  int n = 0;
  while (out.size() < floodBytes) {
    QByteArray line;
    for (int i = 0; i < 9; ++i, ++n) {
      switch (n % 5) {
        case 0:
          line += "\x1b[3" + QByteArray::number(n % 8) + 'm';
          break;
        case 1:
          line += "\x1b[1;4" + QByteArray::number(n % 8) + 'm';
          break;
        case 2:
          line += "\x1b[38;5;" + QByteArray::number(n % 256) + 'm';
          break;
        case 3:
          line += "\x1b[38;2;" + QByteArray::number(n % 256) + ';' + QByteArray::number((n * 7) % 256) + ";90m";
          break;
        default:
          line += "\x1b[0m";
          break;
      }
      line += words[n % 8];
      line += ' ';
    }
    line += "\x1b[0m line " + QByteArray::number(n) + '\n';
    out += line;
  }
  return out;
}

struct Flood {
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  Flood() : path(dir.filePath(QStringLiteral("flood.txt"))), bytes(makeFlood()) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
};

Flood& flood() {
  static Flood instance;
  return instance;
}

double referenceSeconds = 0;
double referenceCpuSeconds = 0;

// libvterm alone: the same bytes into a screen of the same size, in the
// chunks the terminal reads.
void BM_LibvtermReference(benchmark::State& state) {
  const QByteArray& bytes = flood().bytes;
  // The program's "\n" reaches the terminal as "\r\n" (the pseudo-terminal's output processing).
  QByteArray crlf = bytes;
  crlf.replace("\n", "\r\n");
  double total = 0;
  double cpu = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = bench::threadCpuSeconds();
    VTerm* vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    for (qsizetype at = 0; at < crlf.size(); at += TerminalSession::readChunk)
      vterm_input_write(vt, crlf.constData() + at, static_cast<size_t>(qMin(TerminalSession::readChunk, crlf.size() - at)));
    vterm_screen_flush_damage(screen);
    vterm_free(vt);
    cpu += bench::threadCpuSeconds() - cpuStart;
    const double spent = timer.nsecsElapsed() / 1e9;
    total += spent;
    state.SetIterationTime(spent);
  }
  referenceSeconds = total / static_cast<double>(state.iterations());
  referenceCpuSeconds = cpu / static_cast<double>(state.iterations());
  state.counters["MB_per_s"] = static_cast<double>(bytes.size()) / 1e6 / referenceSeconds;
}

// The terminal's own screen (the emulation with its scrollback of 10,000
// lines) fed the same bytes, without the pseudo-terminal and the drawing.
void BM_TerminalScreenFeed(benchmark::State& state) {
  QByteArray crlf = flood().bytes;
  crlf.replace("\n", "\r\n");
  double total = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    TerminalScreen screen(rows, columns);
    for (qsizetype at = 0; at < crlf.size(); at += TerminalSession::readChunk) {
      screen.feed(crlf.constData() + at, qMin(TerminalSession::readChunk, crlf.size() - at));
      screen.takeChanged();
    }
    const double spent = timer.nsecsElapsed() / 1e9;
    total += spent;
    state.SetIterationTime(spent);
  }
  const double seconds = total / static_cast<double>(state.iterations());
  state.counters["rate_vs_libvterm"] = referenceSeconds > 0 ? referenceSeconds / seconds : 0;
}

// The guard over `bytes` in the chunks the terminal reads; seconds taken.
double guardSeconds(const QByteArray& bytes) {
  TerminalOutputGuard guard(rows);
  QByteArray out;
  QElapsedTimer timer;
  timer.start();
  for (qsizetype at = 0; at < bytes.size(); at += TerminalSession::readChunk) {
    out.resize(0);
    guard.filter(bytes.constData() + at, qMin(TerminalSession::readChunk, bytes.size() - at), out);
    benchmark::DoNotOptimize(out.constData());
  }
  return timer.nsecsElapsed() / 1e9;
}

QByteArray hostileOutput(qsizetype size) {
  QByteArray unit("\x1b[");
  for (int i = 0; i < 3000; ++i) unit += "305419896;";
  unit += "m\xc2\n\x85\xc2\x85\x1b[K\x1b[b\xe4\xb8\xad\x1b[5b\xcc\x81\x1b[10r\x1b]0;title\x07x\x1b[3b";
  QByteArray out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  return out;
}

void BM_TerminalOutputGuard(benchmark::State& state) {
  QByteArray crlf = flood().bytes;
  crlf.replace("\n", "\r\n");
  const QByteArray small = hostileOutput(floodBytes / 8);
  const QByteArray large = hostileOutput(floodBytes);
  double total = 0;
  double smallPerByte = 0;
  double largePerByte = 0;
  for (auto _ : state) {
    const double spent = guardSeconds(crlf);
    total += spent;
    smallPerByte += guardSeconds(small) / static_cast<double>(small.size());
    largePerByte += guardSeconds(large) / static_cast<double>(large.size());
    state.SetIterationTime(spent);
  }
  const double seconds = total / static_cast<double>(state.iterations());
  state.counters["MB_per_s"] = static_cast<double>(crlf.size()) / 1e6 / seconds;
  state.counters["guard_vs_libvterm"] = referenceSeconds > 0 ? seconds / referenceSeconds : 0;
  state.counters["hostile_ns_per_byte_ratio"] = smallPerByte > 0 ? largePerByte / smallPerByte : 0;
}

struct TerminalWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  agentviews::TerminalItem* terminal = nullptr;

  TerminalWindow() {
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Agent
Window {
    width: 900; height: 700
    visible: true
    AgentTerminalView { anchors.fill: parent; workingDirectory: "/" }
}
)", QUrl(QStringLiteral("qrc:/bench/Terminal.qml")));
    std::function<agentviews::TerminalItem*(QQuickItem*)> find = [&](QQuickItem* item) -> agentviews::TerminalItem* {
      if (auto* t = qobject_cast<agentviews::TerminalItem*>(item)) return t;
      for (QQuickItem* child : item->childItems())
        if (auto* t = find(child)) return t;
      return nullptr;
    };
    terminal = find(window->contentItem());
  }

  // Looks at the lines about the cursor only: reading the screen is not
  // what is measured.
  bool screenShows(const QString& text) const {
    const TerminalScreen& screen = terminal->session().screen();
    const int cursor = screen.cursor().y();
    for (int line = qMax(0, cursor - 2); line <= cursor; ++line)
      if (screen.lineText(line).contains(text)) return true;
    return false;
  }

  void type(const QString& line) {
    terminal->session().typeText(line);
    terminal->session().key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  }

  // Looks at the screen every 20 ms from the event loop: reading the whole
  // screen is not what is measured, nor is a loop that spins.
  void runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) return;
    QEventLoop loop;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
      if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    look.start();
    loop.exec();
  }
};

void BM_TerminalFlood(benchmark::State& state) {
  const QString path = flood().path;
  const qsizetype size = flood().bytes.size();
  double total = 0;
  double cpu = 0;
  double longestStall = 0;
  int paints = 0;
  for (auto _ : state) {
    TerminalWindow w;
    w.terminal->setSize(QSizeF(columns * 7.3, rows * 16.0));
    w.runUntil([&] { return w.screenShows(QStringLiteral("$")); }, 5000);
    w.terminal->session().resize(rows, columns);
    // The window's thread is watched by a timer due every 5 ms: the CPU time
    // that thread spent between two of its ticks is the longest it was held
    // (time other programs took from it is not counted).
    double stall = 0;
    double lastCpu = bench::threadCpuSeconds();
    QTimer watch;
    watch.setInterval(5);
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const double now = bench::threadCpuSeconds();
      stall = std::max(stall, (now - lastCpu) * 1000.0);
      lastCpu = now;
    });
    const int paintsBefore = w.terminal->paintCount();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = bench::threadCpuSeconds();
    lastCpu = cpuStart;
    watch.start();
    w.type(QStringLiteral("cat '") + path + QStringLiteral("'; echo FLOOD-$((40+2))"));
    w.runUntil([&] { return w.screenShows(QStringLiteral("FLOOD-42")); }, 120000);
    // The last screen is drawn.
    const int paintsAtEnd = w.terminal->paintCount();
    w.runUntil([&] { return w.terminal->paintCount() > paintsAtEnd; }, 2000);
    const double spent = timer.nsecsElapsed() / 1e9;
    watch.stop();
    cpu += bench::threadCpuSeconds() - cpuStart;
    total += spent;
    longestStall = std::max(longestStall, stall);
    paints += w.terminal->paintCount() - paintsBefore;
    state.SetIterationTime(spent);
  }
  const double seconds = total / static_cast<double>(state.iterations());
  state.counters["MB_per_s"] = static_cast<double>(size) / 1e6 / seconds;
  state.counters["rate_vs_libvterm"] = referenceSeconds > 0 ? referenceSeconds / seconds : 0;
  // The same on the CPU time of the window's thread, which a busy machine
  // (other programs taking the processors) does not distort.
  const double cpuSeconds = cpu / static_cast<double>(state.iterations());
  state.counters["window_thread_cpu_rate_vs_libvterm"] = cpuSeconds > 0 ? referenceCpuSeconds / cpuSeconds : 0;
  state.counters["longest_main_thread_stall_ms"] = longestStall;
  state.counters["paints_per_s"] = paints / total;
}

}  // namespace

BENCHMARK(BM_LibvtermReference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1));
BENCHMARK(BM_TerminalOutputGuard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1));
BENCHMARK(BM_TerminalScreenFeed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1));
BENCHMARK(BM_TerminalFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::sized(3, 1));

int main(int argc, char** argv) {
  return bench::runViewBenchmarks(
      argc, argv,
      [] {
        qputenv("SHELL", "/bin/sh");
        qputenv("PS1", "$ ");
        qputenv("ENV", "");
      },
      {});
}
