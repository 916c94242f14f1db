// The agent screen opening a stored session of 10 and of 1,000 messages (half
// of them replies with three tool calls each), with its side panel's tasks
// tab: from the change of the active session to the first drawn frame.
// Main-thread CPU time; "vs_10" is the cost of the 1,000-message session over
// that of the 10-message one in the same run, which must stay within 1.5:
// only the rows in view are built.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "agent/AgentProjectStore.h"
#include "agent/AgentSessionStore.h"
#include "agentviewmodel/AgentWindowWorkspace.h"
#include "platform/UserDefaults.h"
#include "support/WebEngineTestSupport.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Measures how long the agent screen takes to switch from an empty session to a stored one. A
// single Screen holds the stores, the workspace and a window with the real QML views, and serves
// both session sizes. Each round activates the empty session and draws it untimed, then activates
// the filled one and draws again under the thread's CPU clock. The 10-message run must come first,
// since its mean is what the larger run is divided by.
Q_IMPORT_QML_PLUGIN(Zorva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_AgentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ContentPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_ComposerControlsPlugin)
Q_IMPORT_QML_PLUGIN(Zorva_GitPlugin)

using namespace zorva;

namespace {

using bench::deliverEvents;
using bench::threadCpuSeconds;

// The object the views receive as `controller`; they reach the workspace through its `agent`
// property. It does not own the workspace, and the pointer is fixed for its lifetime, hence
// CONSTANT.
class Host : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* agent READ agent CONSTANT)
 public:
  explicit Host(QObject* agent) : agent_(agent) {}
  QObject* agent() const { return agent_; }

 private:
  QObject* agent_;
};

StoredAgentMessage message(const QString& role, const QString& text, int calls) {
  StoredAgentMessage m;
  m.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  m.role = role;
  m.text = text;
  m.timestamp = QDateTime::currentDateTimeUtc();
  if (role == QLatin1String("assistant")) m.duration = 12.5;
  // Without calls the field keeps its default instead of being set to an empty list. Each call
  // carries 20 lines of output, so the 1,000-message session holds 500 replies with 1,500 calls.
  if (calls > 0) {
    QList<StoredToolCall> list;
    for (int i = 0; i < calls; ++i)
      list.append({QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("exec"),
                   QStringLiteral("grep -rn TODO src/"), QStringLiteral("src/a.cpp:3: // TODO\n").repeated(20), 0.4,
                   true});
    m.toolCalls = list;
  }
  return m;
}

struct Screen {
  QTemporaryDir dir;
  bench::ManualClock clock;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<AgentProjectStore> folders;
  std::unique_ptr<AgentSessionStore> sessions;
  std::unique_ptr<AgentWindowWorkspace> workspace;
  std::unique_ptr<Host> host;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QString empty;
  QString small;
  QString large;

  Screen() {
    defaults = std::make_unique<UserDefaults>(dir.path() + QStringLiteral("/defaults.conf"));
    folders = std::make_unique<AgentProjectStore>(*defaults, clock, [this] { return dir.path(); });
    sessions = std::make_unique<AgentSessionStore>(dir.path() + QStringLiteral("/sessions.json"), *folders, clock);
    sessions->waitForPendingWrites();
    // Sessions are added only after the store reports that it has loaded.
    test::spinUntil([&] { return sessions->isLoaded(); });
    small = fill(10);
    large = fill(bench::sized(1000, 20));
    empty = sessions->createSession(std::nullopt).id;
    // Only what showing stored sessions needs is set; there is no gateway, as nothing is sent.
    AgentViewModel::Dependencies d;
    d.sessionStore = sessions.get();
    d.folders = folders.get();
    d.defaults = defaults.get();
    d.clock = &clock;
    workspace = std::make_unique<AgentWindowWorkspace>(d, nullptr);
    workspace->setSidebarTab(AgentSidebarTab::Tasks);
    host = std::make_unique<Host>(workspace.get());
    bench::prepareEngine(engine);
    // The side panel takes 360 of the 1,400 pixels and the transcript the other 1,040.
    // `controller` is a required property, so it has to be passed when the window is created.
    window = bench::makeWindow(engine, R"(
import QtQuick
import Zorva.Agent
Window {
    id: w
    required property QtObject controller
    width: 1400; height: 900; visible: true
    Row {
        anchors.fill: parent
        AgentView { width: parent.width - 360; height: parent.height; controller: w.controller }
        AgentSidebarView { width: 360; height: parent.height; controller: w.controller }
    }
}
)", QUrl(QStringLiteral("qrc:/bench/AgentScreen.qml")),
        {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject*>(host.get()))}});
    // Draws once here, so the cost of the first frame does not fall into the first round.
    frame();
  }
  ~Screen() {
    // The window goes first, so no binding is left that reads the workspace. The workspace goes
    // next, while the stores and the clock it points to still exist; the other members follow in
    // reverse order of declaration.
    window.reset();
    workspace.reset();
  }

  QString fill(int count) {
    const AgentSession s = sessions->createSession(std::nullopt);
    for (int i = 0; i < count; ++i)
      sessions->addMessage(s.id, i % 2 == 0 ? message(QStringLiteral("user"), QStringLiteral("Найди все TODO"), 0)
                                            : message(QStringLiteral("assistant"), QStringLiteral("Нашёл **два** места."), 3));
    return s.id;
  }
  // Queued changes and deferred deletions are delivered first, so the frame shows the session just
  // activated. grabWindow() then renders before it returns, on this thread, where the CPU clock
  // sees it; the picture is dropped.
  void frame() {
    deliverEvents();
    window->grabWindow();
  }
};

// Built by the first benchmark that runs and kept for the next, so the sessions are stored only
// once.
std::unique_ptr<Screen> theScreen;
double at10 = 0;

void BM_AgentScreenOpenSession(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!theScreen) theScreen = std::make_unique<Screen>();
  Screen& s = *theScreen;
  // Any count but 10 means the large session; its size and the registered argument come from the
  // same sized() call, so they agree in the smoke run too.
  const QString id = count == 10 ? s.small : s.large;
  double cpu = 0;
  double modelCpu = 0;
  for (auto _ : state) {
    // Starting from the empty session makes every round a real change, and removing the previous
    // round's rows is paid for here, outside the timing.
    s.sessions->setActiveSessionId(s.empty);
    s.frame();
    const double t0 = threadCpuSeconds();
    s.sessions->setActiveSessionId(id);
    // Splits the time: up to here it is the work done inside the call that activates the session,
    // after it the delivery of events and the drawing.
    const double t1 = threadCpuSeconds();
    s.frame();
    const double spent = threadCpuSeconds() - t0;
    modelCpu += t1 - t0;
    cpu += spent;
    state.SetIterationTime(spent);
  }
  // A mean, unlike a median, so one slow round counts: 0.3 s over 20 rounds gives 15 ms.
  const double each = cpu / static_cast<double>(state.iterations());
  state.counters["messages"] = count;
  state.counters["model_ms"] = modelCpu / static_cast<double>(state.iterations()) * 1e3;
  // What the view model really holds, to compare with "messages", which only repeats the argument.
  state.counters["shown"] = static_cast<double>(s.workspace->viewModel().messages().size());
  if (count == 10) at10 = each;
  if (at10 > 0) state.counters["vs_10"] = each / at10;
}

}  // namespace

// Manual time makes the reported time the CPU seconds passed to SetIterationTime(), without the
// untimed switch back.
BENCHMARK(BM_AgentScreenOpenSession)->Arg(10)->Arg(bench::sized(1000, 20))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::sized(20, 1));

int main(int argc, char** argv) {
  // The web engine is prepared before the application object exists, and the screen is dropped
  // while that object is still alive, because its window and engine depend on it.
  return bench::runViewBenchmarks(argc, argv, [] { test::prepareWebEngine(); }, [] { theScreen.reset(); });
}

#include "bench_agent_screen.moc"
