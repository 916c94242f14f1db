#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace zorva {

namespace detail {

// Lives on the awaiting thread; the worker rings it through a queued call, so
// the coroutine resumes on its own thread's event loop.
class BackgroundDone : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void done();
};

}  // namespace detail

// Runs `work` on the shared thread pool and resumes the awaiting coroutine on
// its own thread when it is done. Blocking calls (the Secret Service, file
// rewrites) go through here so the window never waits. An exception thrown
// by `work` is rethrown to the awaiting coroutine unchanged.
template <class F>
QCoro::Task<std::invoke_result_t<F>> runInBackground(F work) {
  using R = std::invoke_result_t<F>;
  struct Outcome {
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    std::exception_ptr error;
  };
  auto outcome = std::make_shared<Outcome>();
  auto* bell = new detail::BackgroundDone;
  auto job = [work = std::move(work), outcome, bell]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        work();
        outcome->value = true;
      } else {
        outcome->value = work();
      }
    } catch (...) {
      outcome->error = std::current_exception();
    }
    QMetaObject::invokeMethod(bell, &detail::BackgroundDone::done, Qt::QueuedConnection);
  };
  // The bell rings through the event loop, so it cannot ring before the
  // coroutine below is waiting for it.
  QThreadPool::globalInstance()->start(std::move(job));
  co_await qCoro(bell, &detail::BackgroundDone::done);
  bell->deleteLater();
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (std::is_void_v<R>) {
    co_return;
  } else {
    co_return std::move(*outcome->value);
  }
}

}  // namespace zorva
