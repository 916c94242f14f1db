#pragma once

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

namespace zorva {

// Something that happens once; coroutines wait for it with
// `if (!shot->done) co_await qCoro(shot, &OneShot::fired);`.
class OneShot : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool done = false;
  void fire() {
    if (done) return;
    done = true;
    Q_EMIT fired();
  }
 Q_SIGNALS:
  void fired();
};

// Time and chance for everything that waits or jitters (the chat socket's
// back-off, the stream's beat and watchdogs, review prompts, activations): the
// current time, one-shot timers and random numbers. The app uses the system
// clock; tests drive a fake one so 30 s back-offs and 600 s thresholds take no time.
class Clock {
 public:
  using TimerId = quint64;

  virtual ~Clock() = default;

  // Seconds since 1970-01-01 00:00:00 UTC, with fraction.
  virtual double now() const = 0;
  // Runs `fn` once after `delay` on the thread that owns `context`, unless
  // cancelled first or `context` is destroyed.
  virtual TimerId schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) = 0;
  virtual void cancel(TimerId id) = 0;
  // A uniformly random number in [0, 1], both ends included.
  virtual double randomUnit() = 0;

  // Suspends for `delay`; ends early (without error) when `context` goes away.
  QCoro::Task<void> sleep(std::chrono::milliseconds delay, QObject* context);

  // The real clock. `scale` shortens every delay (tests against the real
  // socket use it so back-offs of seconds take milliseconds).
  static Clock& system();
};

class SystemClock : public Clock {
 public:
  explicit SystemClock(double scale = 1.0) : scale_(scale) {}
  double now() const override;
  TimerId schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> fn) override;
  void cancel(TimerId id) override;
  double randomUnit() override;

 private:
  double scale_;
  TimerId next_ = 0;
  QHash<TimerId, QObject*> timers_;
};

}  // namespace zorva
