/*
 * Bridges a blocking read on the global thread pool to a coroutine: the job and the awaited future
 * share one promise.
 */
#include "platform/FileReading.h"

#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

#include <qcoro/qcorofuture.h>

namespace zorva {

QCoro::Task<FileContents> readWholeFile(QString path) {
  auto promise = std::make_shared<QPromise<FileContents>>();
  QFuture<FileContents> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, path] {
    FileContents result;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
      result.bytes = file.readAll();
    // readAll() can return bytes even when it fails partway, so they are dropped on error.
    if (!result.bytes || file.error() != QFileDevice::NoError) {
      result.bytes.reset();
      result.error = file.errorString();
    }
    promise->addResult(result);
    promise->finish();
  });
  co_return co_await future;
}

}  // namespace zorva
