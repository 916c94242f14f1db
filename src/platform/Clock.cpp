/*
 * Turns one-shot timers into a coroutine wait, and supplies wall-clock seconds and random
 * fractions. A sleep parks on a throwaway waker that the timer or the context's destruction fires,
 * whichever comes first. Pending timers sit in a table by id and leave it on firing, cancelling or
 * destruction, so cancelling a spent id does nothing.
 */
#include "platform/Clock.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>

#include <qcoro/qcorosignal.h>

namespace zorva {

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds delay, QObject* context) {
  auto* waker = new OneShot();
  QPointer<OneShot> guard(waker);
  const TimerId id = schedule(delay, waker, [waker] { waker->fire(); });
  if (context) QObject::connect(context, &QObject::destroyed, waker, [waker] { waker->fire(); });
  if (!waker->done) co_await qCoro(waker, &OneShot::fired);
  cancel(id);
  if (guard) waker->deleteLater();
}

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

Clock::TimerId SystemClock::schedule(std::chrono::milliseconds delay, QObject* context,
                                             std::function<void()> fn) {
  const TimerId id = ++next_;
  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  const auto scaled = static_cast<int>(std::llround(static_cast<double>(delay.count()) * scale_));
  timers_.insert(id, timer);
  QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
    // Forgotten before `fn` runs: if `fn` cancels this same id, nothing is found to stop.
    timers_.remove(id);
    timer->deleteLater();
    fn();
  });
  QObject::connect(timer, &QObject::destroyed, [this, id] { timers_.remove(id); });
  timer->start(scaled);
  return id;
}

void SystemClock::cancel(TimerId id) {
  if (QObject* timer = timers_.take(id)) {
    static_cast<QTimer*>(timer)->stop();
    timer->deleteLater();
  }
}

double SystemClock::randomUnit() {
  // bounded() excludes its limit, so span + 1 lets the draw reach 2^53 and the result exactly 1.
  constexpr quint64 span = quint64(1) << 53;
  return static_cast<double>(QRandomGenerator::system()->bounded(span + 1)) / static_cast<double>(span);
}

}  // namespace zorva
