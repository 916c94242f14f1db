#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace zorva {

// One background thread that runs jobs one after another, in the order they
// were handed over. For calls that may block (the desktop's secret service)
// and must never run on the UI thread, but whose order matters: a token
// written and then cleared must end up cleared. The awaiting coroutine resumes
// on its own thread.
class SerialWorker {
 public:
  explicit SerialWorker(const QString& name);
  // Runs what was handed over, then stops the thread.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // Queues `job`; the result arrives when it has run. A job that throws
  // hands the exception to the awaiting coroutine.
  template <class Job>
  auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job>> {
    using T = std::invoke_result_t<Job>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    post([promise, job = std::move(job)]() mutable {
      try {
        if constexpr (std::is_void_v<T>) {
          job();
        } else {
          promise->addResult(job());
        }
      } catch (...) {
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
    co_return co_await future;
  }

  // Queues `job` and does not wait for it (work written behind); it must
  // catch its own exceptions.
  void start(std::function<void()> job) { post(std::move(job)); }

  // Ends when every job queued before this call has run.
  QCoro::Task<void> idle();
  // Blocks the calling thread until every queued job has run, for at most
  // `timeoutMs`; for the end of the process only. Whether all ran.
  bool drain(int timeoutMs);

  // The thread the jobs run on, for objects that must live there.
  QThread* thread() { return &thread_; }

 private:
  void post(std::function<void()> job);

  QThread thread_;
  QObject* context_ = nullptr;  // lives on thread_; queued jobs run through it
};

}  // namespace zorva
