// The transcript as a whole, in an offscreen window: view model, message
// list, rows and the text renderer.
//
// BM_OpenChat: opening a chat of N messages the way a click does (the chat
// view model's selection: the transcript stored by an earlier run, read and
// decoded from the cache database, then the service's copy fetched over
// loopback HTTP from the stand-in, decoded and compared), up to the first
// frame that shows it at its end (the last row at the bottom and the rows on
// screen with their text) and the selection's end. Timed as main-thread CPU
// time (the list's deliberate short wait before its jump to the end costs no
// CPU), with the wall time the user waits beside it ("wall_ms"); "rows_built"
// counts the message rows created and "frames" the frames drawn until then,
// neither of which may grow with N. "frame_ms_max" is the longest the
// window's thread was busy from one frame to the next (the frame included,
// its drawing not: the app draws on a thread of its own), which must stay
// under 16 ms; "frame_wall_ms_max" is the same span in wall time with the
// drawing (here on this thread, by the software renderer) included.
// The first chat a process opens, which every user meets once, also loads
// the message views' types and the text's fonts; it is timed apart, in the
// counters of the first size run: "first_open_wall_ms" (the whole open) and
// its longest frame, "first_open_frame_ms" (CPU, drawing left out) and
// "first_open_frame_wall_ms" (wall, drawing in). Goals: every frame, the
// first open's included, under 16 ms of CPU; the whole open of 1,500 messages
// within 100 ms of wall time in an optimised build.
//
// BM_StreamThroughView: an answer of N KB streamed chunk by chunk, each
// chunk flushed (the worst case of the 80 ms beat) and followed by a frame.
// Three shapes of answer: one paragraph that grows from start to end (the
// worst case for text layout), paragraphs, lists and code separated by blank
// lines (as answers are), one code block that grows from start to end, and
// one table that grows row by row.
// "cpu_s_per_KB" must stay close between sizes ("per_KB_vs_10KB", within
// the shape, in the same run); "frame_ms_max" is the longest
// beat from the chunk's arrival to a drawn frame. Frames are drawn here on
// the main thread by the software renderer and read back, so it is an upper
// bound of what the window's thread spends on a beat.
#include "BenchSupport.h"
#include "BenchViews.h"
#include "../tests/chatviewmodel/ChatViewModelTestSupport.h"
#include "chatviewmodel/ChatViewModel.h"
#include "chatviewmodel/MessagePartsModel.h"
#include "platform/KeyValueDatabase.h"
#include "support/TestSupport.h"
#include "support/WebEngineTestSupport.h"
#include "TranscriptWindowStandIn.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <memory>


using namespace zorva;

namespace {


using bench::deliverEvents;
using bench::threadCpuSeconds;

QQuickItem* findItem(QQuickItem* from, const QString& name) {
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (auto* found = findItem(child, name)) return found;
  return nullptr;
}

// Whether every text block under `item` has been given its text.
bool textFilled(QQuickItem* item) {
  for (QObject* child : item->children())
    if (child->inherits("zorva::ui::StyledTextFill") && child->property("fills").toInt() == 0) return false;
  for (QQuickItem* child : item->childItems())
    if (!textFilled(child)) return false;
  return true;
}

ChatMessage message(qint64 id, ChatMessage::Role role, const QString& text) {
  ChatMessage m;
  m.id = id;
  m.chatId = 7;
  m.role = role;
  m.content = QList<MessageContent>{MessageContent::text(text)};
  return m;
}

// Questions and answers of very different lengths, answers with markdown.
QList<ChatMessage> conversation(int count) {
  QList<ChatMessage> out;
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      out << message(i + 1, ChatMessage::Role::user, QStringLiteral("Вопрос номер %1?").arg(i));
    } else {
      QString body = QStringLiteral("## Ответ %1\n\n").arg(i);
      body += QStringLiteral("Обычная строка ответа с **жирным** и `кодом`. ").repeated(1 + (i * 7) % 25);
      if (i % 3 == 0) body += QStringLiteral("\n\n- пункт\n- ещё пункт\n\n```\nx = 1\n```\n");
      out << message(i + 1, ChatMessage::Role::assistant, body);
    }
  }
  return out;
}

// One window with the transcript over a view model of its own.
struct Screen {
  bench::ManualClock clock;
  bench::SilentBackend backend;
  std::unique_ptr<ChatViewModel> vm;
  test::TranscriptWindowStandIn controller;
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  int frames = 0;
  // The window's thread's CPU time spent drawing frames, which the app does
  // on its render thread; here the software renderer draws on this one.
  double drawingSeconds = 0;

  // `service`: the chat view model works against it (its cache and service
  // included) instead of a silent backend.
  explicit Screen(test::ScreenFixture* service = nullptr) {
    ChatViewModel::Dependencies deps;
    deps.backend = &backend;
    deps.clock = &clock;
    if (service) {
      deps.backend = service->backend.get();
      deps.api = service->client.get();
      deps.cache = service->cache.get();
      deps.generationState = service->generationState.get();
    }
    vm = std::make_unique<ChatViewModel>(deps);
    controller.chat = vm.get();
    bench::prepareEngine(engine);
    window = bench::makeWindow(engine, test::transcriptWindowQml(900, 700), QUrl(QStringLiteral("qrc:/bench/Transcript.qml")), {{"controller", QVariant::fromValue<QObject*>(&controller)}});
    // As in the app, whose engine takes its first window's controller: rows
    // beyond the visible ones are then made a slice at a time between frames.
    engine.setIncubationController(window->incubationController());
    QObject::connect(
        window.get(), &QQuickWindow::beforeRendering, window.get(), [this] { drawingFrom_ = threadCpuSeconds(); },
        Qt::DirectConnection);
    QObject::connect(
        window.get(), &QQuickWindow::afterRendering, window.get(),
        [this] { drawingSeconds += threadCpuSeconds() - drawingFrom_; }, Qt::DirectConnection);
    nextFrame();
  }

  QQuickItem* list() const { return findItem(window->contentItem(), QStringLiteral("messageList")); }

  // Delivers what is queued, then lays out, synchronises and draws one
  // frame on this thread (the software renderer) and reads it back.
  void nextFrame() {
    deliverEvents();
    window->grabWindow();
    ++frames;
  }

  bool atEnd() const {
    QQuickItem* l = list();
    if (!l || !l->property("count").toInt()) return false;
    // What the frame shows: the last row's bottom edge above the bottom margin.
    QQuickItem* last = findItem(l, QStringLiteral("messageRow%1").arg(l->property("count").toInt() - 1));
    if (!last || !last->isVisible()) return false;
    const double bottom = last->mapToItem(l, QPointF(0, last->height())).y();
    if (std::abs(test::gapBelowEnd(l)) >= 1 || std::abs(bottom + l->property("bottomMargin").toDouble() - l->height()) >= 1)
      return false;
    // ... and the rows on screen with their text.
    for (int row = l->property("count").toInt() - 1; row >= 0; --row) {
      QQuickItem* r = findItem(l, QStringLiteral("messageRow%1").arg(row));
      if (!r || r->mapToItem(l, QPointF(0, r->height())).y() < 0) break;
      if (!textFilled(r)) return false;
    }
    return true;
  }

  void closeChat() {
    vm->setActiveChat(std::nullopt);
    vm->setMessages({});
    nextFrame();
  }
  void openChat(qint64 id, const QList<ChatMessage>& messages) {
    Chat chat;
    chat.id = id;
    chat.name = QStringLiteral("Беседа");
    vm->showChat(chat, messages);
  }

 private:
  double drawingFrom_ = 0;
};

std::unique_ptr<Screen> theScreen;
Screen& screen() {
  if (!theScreen) theScreen = std::make_unique<Screen>();
  return *theScreen;
}

// The service and the cache of the chats opened by BM_OpenChat. The stand-in
// answers on a thread of its own: its work (encoding a long chat's messages)
// is the service's, not the window's.
QThread serviceThread;
std::unique_ptr<test::ScreenFixture> theService;
std::unique_ptr<Screen> theServiceScreen;
Screen& serviceScreen() {
  if (!theService) {
    serviceThread.start();
    theService = std::make_unique<test::ScreenFixture>();
    theService->serviceThread = &serviceThread;
    if (!theService->start()) qFatal("the stand-in did not start");
  }
  if (!theServiceScreen) theServiceScreen = std::make_unique<Screen>(theService.get());
  return *theServiceScreen;
}

// A chat of the stand-in with these messages, stored in the cache database as
// an earlier run of the app left it (nothing of it in memory).
Chat storedChat(const QList<ChatMessage>& messages) {
  QJsonObject record;
  theService->onService([&] { record = theService->chat->addChat(QStringLiteral("Беседа")); });
  const qint64 id = record.value(QStringLiteral("id")).toInteger();
  QList<ChatMessage> own = messages;
  QJsonArray json;
  for (ChatMessage& m : own) {
    m.chatId = id;
    json.append(m.toJson());
  }
  theService->onService([&] { theService->chat->setMessages(id, json); });
  KeyValueDatabase::standardCache().set(QStringLiteral("cached_messages_personal_%1").arg(id), json::encodeBytes(own));
  return Chat::fromJson(json::Object(record));
}

// The wall time the window's thread spends blocked in its event loop: from
// the loop's going to sleep to the first event it delivers after.
class IdleMeter : public QObject {
 public:
  explicit IdleMeter(std::function<double()> now) : now_(std::move(now)) {
    blocking_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                        [this] { blockedAt_ = now_(); });
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~IdleMeter() override {
    QCoreApplication::instance()->removeEventFilter(this);
    disconnect(blocking_);
  }
  bool eventFilter(QObject*, QEvent*) override {
    if (blockedAt_ >= 0) idleMs += now_() - blockedAt_;
    blockedAt_ = -1;
    return false;
  }
  double idleMs = 0;

 private:
  std::function<double()> now_;
  QMetaObject::Connection blocking_;
  double blockedAt_ = -1;
};

// A message row's parts model is made when its row is first built.
QList<transcript::MessagePartsModel*> partsModels(ChatViewModel& vm) {
  return vm.messagesModel()->findChildren<transcript::MessagePartsModel*>(Qt::FindDirectChildrenOnly);
}

void BM_OpenChat(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const QList<ChatMessage> messages = conversation(count);
  Screen& s = serviceScreen();
  double wall = 0;
  double built = 0;
  double frameCount = 0;
  double longestFrame = 0;
  double longestWallFrame = 0;
  static bool opened = false;
  double firstOpenFrame = -1;
  double firstOpenWallFrame = -1;
  double firstOpenWall = -1;
  QElapsedTimer clock;
  clock.start();
  const auto wallMs = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };
  IdleMeter idle(wallMs);
  double& idleMs = idle.idleMs;
  for (auto _ : state) {
    state.PauseTiming();
    const Chat chat = storedChat(messages);
    state.ResumeTiming();
    s.closeChat();
    const QList<transcript::MessagePartsModel*> modelsBefore = partsModels(*s.vm);
    QElapsedTimer wallTimer;
    wallTimer.start();
    const double cpu0 = threadCpuSeconds();
    const int frames0 = s.frames;
    auto selecting = s.vm->selectChat(chat);
    // Frames until one shows the end and the selection (its fetch included)
    // is over; between them the loop runs, as the list's settling and its
    // jump to the end wait on the system clock.
    QElapsedTimer t;
    t.start();
    // The thread's busy time from one frame to the next: what it did between
    // them and the frame itself (waiting for the stand-in's reply is idle).
    double frameStart = cpu0;
    double frameStartWall = wallMs();
    double drawnBefore = s.drawingSeconds;
    const bool first = !opened;
    double& longest = first ? firstOpenFrame : longestFrame;
    double& longestWall = first ? firstOpenWallFrame : longestWallFrame;
    opened = true;
    for (;;) {
      s.nextFrame();
      const double now = threadCpuSeconds();
      longest = std::max(longest, (now - frameStart - (s.drawingSeconds - drawnBefore)) * 1000);
      longestWall = std::max(longestWall, wallMs() - frameStartWall);
      if ((s.atEnd() && selecting.isReady()) || t.elapsed() > 5000) break;
      frameStart = threadCpuSeconds();
      frameStartWall = wallMs();
      drawnBefore = s.drawingSeconds;
      // Waiting for the stand-in's reply is idle, not part of a frame: the
      // event loop's blocked time is taken out of the wall time.
      const double idleBefore = idleMs;
      deliverEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      frameStartWall += idleMs - idleBefore;
    }
    state.SetIterationTime(threadCpuSeconds() - cpu0);
    if (first) firstOpenWall = static_cast<double>(wallTimer.nsecsElapsed()) / 1e6;
    wall += static_cast<double>(wallTimer.nsecsElapsed()) / 1e6;
    frameCount += s.frames - frames0;
    if (!s.atEnd() || !selecting.isReady()) {
      qWarning("open: at end %d, selection over %d, messages %d", int(s.atEnd()), int(selecting.isReady()),
               int(s.vm->messages().size()));
      state.SkipWithError("the chat did not open at its end");
      break;
    }
    for (auto* model : partsModels(*s.vm))
      if (!modelsBefore.contains(model)) ++built;
  }
  state.counters["messages"] = count;
  state.counters["rows_built"] = benchmark::Counter(built, benchmark::Counter::kAvgIterations);
  state.counters["wall_ms"] = benchmark::Counter(wall, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = benchmark::Counter(frameCount, benchmark::Counter::kAvgIterations);
  state.counters["frame_ms_max"] = longestFrame;
  state.counters["frame_wall_ms_max"] = longestWallFrame;
  if (firstOpenFrame >= 0) {
    state.counters["first_open_frame_ms"] = firstOpenFrame;
    state.counters["first_open_frame_wall_ms"] = firstOpenWallFrame;
    state.counters["first_open_wall_ms"] = firstOpenWall;
  }
}

double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

// CPU per KB of the 10 KB answer of each shape, for the ratios of the larger ones.
std::map<int, double> streamCpuPerKbAt10;

void BM_StreamThroughView(benchmark::State& state) {
  const int kilobytes = static_cast<int>(state.range(0));
  // 0: the worst case, one paragraph that grows for the whole answer;
  // 1: paragraphs, lists, headers and code blocks separated by blank lines;
  // 2: one code block that grows for the whole answer;
  // 3: one table that grows row by row (about 1,000 rows at 200 KB).
  const int shape = static_cast<int>(state.range(1));
  const QStringList chunks = shape == 0   ? bench::chunksOf(kilobytes)
                             : shape == 1 ? bench::paragraphChunksOf(kilobytes)
                             : shape == 2 ? bench::codeChunksOf(kilobytes)
                                          : bench::tableChunksOf(kilobytes);
  Screen& s = screen();
  qsizetype expected = 0;
  for (const QString& chunk : chunks) expected += chunk.size();
  QList<ChatMessage> start{message(1, ChatMessage::Role::user, QStringLiteral("Расскажи подробно")),
                           message(2, ChatMessage::Role::ai, QString())};
  double longestFrame = 0;
  double cpu = 0;
  double rssAfter = 0;
  double rssBefore = 0;
  qint64 chatId = 5000;
  for (auto _ : state) {
    s.closeChat();
    s.openChat(++chatId, start);
    rssBefore = residentMegabytes();
    s.vm->setIsGenerating(true);
    s.vm->streamHandler()->generationStarted();
    for (int i = 0; i < 3; ++i) s.nextFrame();
    const double cpu0 = threadCpuSeconds();
    for (const QString& chunk : chunks) {
      QElapsedTimer beat;
      beat.start();
      s.vm->handleSocketEvent(SocketEvent::textChunk(chunk));
      s.clock.advance(0.08);
      s.nextFrame();
      longestFrame = std::max(longestFrame, static_cast<double>(beat.nsecsElapsed()) / 1e6);
    }
    state.SetIterationTime(threadCpuSeconds() - cpu0);
    cpu += threadCpuSeconds() - cpu0;
    if (s.vm->messages().last().content->last().value.size() != expected) {
      state.SkipWithError("the answer did not arrive whole");
      break;
    }
    s.vm->setIsGenerating(false);
    s.vm->streamHandler()->generationStopped();
    s.clock.advance(0.08);
    for (int i = 0; i < 3; ++i) s.nextFrame();
    // The freed heap goes back to the system on a pool thread once the answer ends.
    QTest::qWait(300);
    rssAfter = residentMegabytes();
  }
  state.counters["KB"] = kilobytes;
  // What the process holds once the answer has ended and settled.
  state.counters["rss_MB_after"] = rssAfter;
  state.counters["rss_MB_kept"] = rssAfter - rssBefore;
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["cpu_s_per_KB"] = benchmark::Counter(
      static_cast<double>(kilobytes) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.counters["frame_ms_max"] = longestFrame;
  const double perKb = cpu / static_cast<double>(kilobytes) / static_cast<double>(state.iterations());
  if (kilobytes == 10) streamCpuPerKbAt10[shape] = perKb;
  if (streamCpuPerKbAt10.count(shape)) state.counters["per_KB_vs_10KB"] = perKb / streamCpuPerKbAt10[shape];
}

}  // namespace

BENCHMARK(BM_OpenChat)
    ->Arg(10)
    ->Arg(zorva::bench::sized(1000, 40))
    ->Arg(zorva::bench::sized(1500, 60))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zorva::bench::sized(8, 2));
BENCHMARK(BM_StreamThroughView)
    ->ArgNames({"KB", "shape"})
    ->ArgsProduct({zorva::bench::smokeRun() ? std::vector<int64_t>{4} : std::vector<int64_t>{10, 40, 200}, {0, 1, 2, 3}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
  return zorva::bench::runViewBenchmarks(argc, argv, [] { zorva::test::prepareWebEngine(); }, [] {
    theScreen.reset();  // before the application goes
    theServiceScreen.reset();
    if (theService) theService->stop();
    theService.reset();
    serviceThread.quit();
    serviceThread.wait();
  });
}
