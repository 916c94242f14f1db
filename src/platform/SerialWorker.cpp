/*
 * Runs a thread's event loop and hands it jobs as queued calls on one object living there, so
 * posting order becomes running order.
 */
#include "platform/SerialWorker.h"

#include <QMetaObject>
#include <QSemaphore>

namespace zorva {

SerialWorker::SerialWorker(const QString& name) {
  thread_.setObjectName(name);
  context_ = new QObject;
  context_->moveToThread(&thread_);
  // Deleted on its own thread as that ends, when Qt still handles deferred deletes.
  QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_.start();
}

SerialWorker::~SerialWorker() {
  // Queued after every job, so each of them runs before the thread ends.
  QThread* thread = &thread_;
  post([thread] { thread->quit(); });
  thread_.wait();
}

void SerialWorker::post(std::function<void()> job) {
  QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection);
}

QCoro::Task<void> SerialWorker::idle() {
  co_await run([] {});
}

bool SerialWorker::drain(int timeoutMs) {
  // Shared with the job, which may release it after a timed-out wait has returned.
  auto done = std::make_shared<QSemaphore>();
  post([done] { done->release(); });
  return done->tryAcquire(1, timeoutMs);
}

}  // namespace zorva
