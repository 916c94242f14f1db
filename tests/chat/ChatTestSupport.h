#pragma once

// Fakes for the chat service's seams: a clock whose time moves only when the
// test says so, and a transport the test opens, closes and fails by hand.

#include "platform/Clock.h"
#include "chat/ChatTransport.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "support/TestSupport.h"

namespace zorva::test {

class FakeClock : public Clock {
 public:
  double nowValue = 1'800'000'000.0;
  QList<double> randoms;      // handed out first
  double defaultRandom = 0.5;

  double now() const override { return nowValue; }

  TimerId schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override {
    const TimerId id = ++next_;
    timers_.append({id, nowValue + static_cast<double>(delay.count()) / 1000.0, QPointer<QObject>(context), std::move(fn)});
    return id;
  }
  void cancel(TimerId id) override {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                  timers_.end());
  }
  double randomUnit() override { return randoms.isEmpty() ? defaultRandom : randoms.takeFirst(); }

  // Moves time on, firing every timer that falls due, earliest first.
  void advance(double seconds) {
    const double target = nowValue + seconds;
    for (;;) {
      auto due = std::min_element(timers_.begin(), timers_.end(),
                                  [](const Timer& a, const Timer& b) { return a.due < b.due || (a.due == b.due && a.id < b.id); });
      if (due == timers_.end() || due->due > target) break;
      const Timer timer = *due;
      timers_.erase(due);
      nowValue = std::max(nowValue, timer.due);
      if (timer.context) timer.fn();
    }
    nowValue = target;
  }

  // Delays (from now) of the live timers, soonest first.
  QList<double> pendingDelays() const {
    QList<double> out;
    for (const Timer& t : timers_)
      if (t.context) out.append(t.due - nowValue);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  struct Timer {
    TimerId id;
    double due;
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  TimerId next_ = 0;
  QList<Timer> timers_;
};

class FakeTransport : public ChatTransport {
  Q_OBJECT
 public:
  QNetworkRequest request;
  bool openCalled = false;
  QStringList sent;
  int pings = 0;
  QByteArrayList pingPayloads;
  std::optional<int> closedByClient;
  bool refuseSends = false;

  void open(const QNetworkRequest& r) override {
    request = r;
    openCalled = true;
  }
  bool sendText(const QString& text) override {
    if (refuseSends || closedByClient) return false;
    sent.append(text);
    return true;
  }
  void ping(const QByteArray& payload) override {
    ++pings;
    pingPayloads.append(payload);
  }
  void close(int code) override { closedByClient = code; }

  void emitOpened() { Q_EMIT opened(); }
  void emitClosed(int code, const QString& reason = QString()) { Q_EMIT closed(code, reason); }
  void emitFailed(std::optional<int> status, const QString& error) { Q_EMIT failed(status, error); }
  void emitText(const QString& text) { Q_EMIT textReceived(text); }
  // The peer's answer to the latest ping: it has read everything before it.
  void emitPong() { Q_EMIT pong(pingPayloads.isEmpty() ? QByteArray() : pingPayloads.last()); }
  void emitPong(const QByteArray& payload) { Q_EMIT pong(payload); }
  void emitActivity() { Q_EMIT activity(); }
};

class FakeTransportFactory : public ChatTransportFactory {
 public:
  // Every transport made, oldest first; a pointer turns null once the
  // service deleted it.
  std::shared_ptr<QList<QPointer<FakeTransport>>> made = std::make_shared<QList<QPointer<FakeTransport>>>();

  std::unique_ptr<ChatTransport> make() override {
    auto t = std::make_unique<FakeTransport>();
    made->append(t.get());
    return t;
  }
};

// Runs a task to its end on the event loop and returns its result or throws
// its error. (QCoro::waitFor never returns for a task that finished before
// its first suspension.)
template <class T>
T awaitTask(QCoro::Task<T>&& task) {
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto driver = [&](QCoro::Task<T> t) -> QCoro::Task<void> {
    try {
      result.emplace(co_await std::move(t));
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  };
  [[maybe_unused]] auto running = driver(std::move(task));
  spinUntil([&] { return done; }, 30000);
  if (error) std::rethrow_exception(error);
  if (!result) throw std::runtime_error("task did not finish");
  return std::move(*result);
}

inline void awaitTask(QCoro::Task<void>&& task) {
  std::exception_ptr error;
  bool done = false;
  auto driver = [&](QCoro::Task<void> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  };
  [[maybe_unused]] auto running = driver(std::move(task));
  spinUntil([&] { return done; }, 30000);
  if (error) std::rethrow_exception(error);
  if (!done) throw std::runtime_error("task did not finish");
}

}  // namespace zorva::test
