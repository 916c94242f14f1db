#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QColor>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QEventLoop>

#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "support/QmlFaults.h"

namespace zorva::test {

// CPU time of the calling thread. Tests that compare the cost of two inputs
// time with it, not the wall clock: on a loaded machine a wall-clock reading
// takes in whatever else ran meanwhile, and one such burst flips the ratio.
class ThreadCpuTimer {
 public:
  ThreadCpuTimer() { start(); }
  void start() { start_ = now(); }
  qint64 nsecsElapsed() const { return now() - start_; }

 private:
  static qint64 now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  qint64 start_ = 0;
};

// Points the settings, caches and data folders at a fresh temporary folder,
// so no test reads or writes the user's own files. Call before the app object exists.
void isolateUserFolders();

// Collects every log line while alive. Lines come from any thread (the
// caches log on their own), so the test reads a copy taken under the lock, and
// a line still being written as the capture ends lands in the shared list.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  QStringList lines() const;
  bool contains(const QString& text) const;
  void clear();

 private:
  struct Lines {
    QMutex mutex;
    QStringList lines;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
};

// Runs the event loop until `task` ends and returns its value or rethrows its
// exception. (QCoro's own waitFor never returns when the task throws.) Fails
// with a std::runtime_error after `timeoutMs`.
template <class T>
T wait(QCoro::Task<T>&& task, int timeoutMs = 15000) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  auto runner = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        result = true;
      } else {
        result = co_await std::move(task);
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = runner();
  if (!done) {
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
    loop.exec();
  }
  if (error) std::rethrow_exception(error);
  if (!done) throw std::runtime_error("test::wait timed out");
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs the event loop until `condition` holds or `timeoutMs` passes. The
// default is generous: a wait that is met ends at once, and a loaded machine
// may take seconds for what takes milliseconds alone.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// A loopback port that refuses every connection while the object lives:
// bound but never listening, so no server of another test running beside
// this one can take it meanwhile (a port merely found free can be handed to
// the next program that listens). release() frees it for a server the test
// starts itself.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  quint16 port() const { return port_; }
  void release();

 private:
  int fd_ = -1;
  quint16 port_ = 0;
};

// A PNG of one colour, as a service would serve a picture.
QByteArray pngBytes(const QColor& color, QSize size = QSize(4, 4));

// The checkout, the build, and the build's folder for screenshots.
QString sourceDir();
QString buildDir();
QString screenshotDir();

// Delivers everything this thread has queued, and what that queues in turn,
// until a round finds nothing more to deliver: queued calls, coroutines they
// resume, zero timers. What this thread would do next without outside input
// (a reply, a timer still to come) has then been done, so a check that
// something did not follow from it holds for good. No time is waited for.
void deliverQueued();

}  // namespace zorva::test

// Qt Test mains that isolate the user's folders first; a warning of the
// app's own QML fails the test that met it (support/QmlFaults.h).
#define ZORVA_TEST_MAIN(TestClass)                       \
  int main(int argc, char** argv) {                      \
    zorva::test::isolateUserFolders();                   \
    QCoreApplication app(argc, argv);                    \
    app.setAttribute(Qt::AA_Use96Dpi, true);             \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return zorva::test::runTests(tc, argc, argv);        \
  }

#define ZORVA_GUI_TEST_MAIN(TestClass)                   \
  int main(int argc, char** argv) {                      \
    zorva::test::isolateUserFolders();                   \
    QGuiApplication app(argc, argv);                     \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return zorva::test::runTests(tc, argc, argv);        \
  }

// The same for a view test with the user's folders as they are.
#define ZORVA_QUICK_TEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                      \
    QGuiApplication app(argc, argv);                     \
    app.setAttribute(Qt::AA_Use96Dpi, true);             \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return zorva::test::runTests(tc, argc, argv);        \
  }

// The same for tests that play or read media: the FFmpeg backend, as the app uses.
#define ZORVA_MEDIA_TEST_MAIN(TestClass)                 \
  int main(int argc, char** argv) {                      \
    zorva::test::isolateUserFolders();                   \
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");               \
    QGuiApplication app(argc, argv);                     \
    TestClass tc;                                        \
    QTEST_SET_MAIN_SOURCE_PATH                           \
    return zorva::test::runTests(tc, argc, argv);        \
  }
