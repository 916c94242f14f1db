/*
 * Streams a reply into a uniquely named sibling file and gives it the target's name only after a
 * good end. Network signals are handled in the coroutine's thread, while opening, writing, closing
 * and renaming are queued to a single writer thread. The reply finishing, being aborted or being
 * destroyed all ring the same timer, which lets the coroutine go on to judge the result and queue
 * the last step.
 */
#include "api/FileDownload.h"

#include "platform/Clock.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <memory>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {

// One thread for every download's writes, so the chunks of one file land in
// the order they came.
QThreadPool& writer() {
  static QThreadPool pool;
  static const bool once = [] {
    pool.setMaxThreadCount(1);
    return true;
  }();
  Q_UNUSED(once);
  return pool;
}

// Runs the job on the writer thread and hands its bool back through a future, so the caller's
// event loop keeps running meanwhile. The promise is shared because both this frame and the queued
// job use it.
template <class F>
QCoro::Task<bool> onWriter(F job) {
  auto promise = std::make_shared<QPromise<bool>>();
  QFuture<bool> future = promise->future();
  promise->start();
  writer().start([promise, job = std::move(job)]() mutable {
    promise->addResult(job());
    promise->finish();
  });
  co_return co_await future;
}

// Held by shared_ptr in each queued job, so the file outlives the coroutine frame if that goes
// first.
struct PartFile {
  QFile file;
  std::atomic<bool> failed{false};
};

}  // namespace

QCoro::Task<FileDownload> downloadToFile(QNetworkAccessManager& network, QNetworkRequest request, QString path,
                                        qint64 maxBytes, TransferLimits limits) {
  FileDownload result;
  auto part = std::make_shared<PartFile>();
  const QString partSuffix = QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  Q_ASSERT(partSuffix.size() == partSuffixBytes);
  part->file.setFileName(path + partSuffix);
  auto open = [part, path] {
    // Caught inside the job: the promise carries only a bool, so an exception could not reach the
    // coroutine.
    try {
      ensurePrivateDirectory(QFileInfo(path).absolutePath());
    } catch (const FileError&) {
      return false;
    }
    // Owner-only from its creation: the part holds the user's file.
    return part->file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile);
  };
  // No request is sent when the part cannot be opened; the result stays failed with status 0.
  if (!co_await onWriter(std::move(open))) co_return result;

  QPointer<QNetworkReply> reply = network.get(request);
  qint64 received = 0;
  bool tooLarge = false;
  TransferDeadlines deadlines(limits, reply.data(), [r = reply.data()] { r->abort(); });
  QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, &deadlines.idleTimer(), [&] {
    deadlines.touch();
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // Without a usable Content-Length this check is skipped and only the running count below
    // enforces the limit.
    if (known && announced > maxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply.data(), &QNetworkReply::readyRead, &deadlines.idleTimer(), [&] {
    deadlines.touch();
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    // Checked before the write is queued: with a limit of 1000, chunks of 600 and 500 make 1100,
    // and the second never reaches the file.
    if (received > maxBytes) {
      tooLarge = true;
      reply->abort();
      return;
    }
    writer().start([part, chunk] {
      // After one short or failed write the later chunks are skipped, since they would land at the
      // wrong place; the last job then removes the part.
      if (!part->failed && part->file.write(chunk) != chunk.size()) part->failed = true;
    });
  });
  // Woken once the reply finishes or is destroyed (its manager going away),
  // from the event loop, never inside the reply's own signal.
  QTimer bell;
  bell.setSingleShot(true);
  bell.setInterval(0);
  QObject::connect(reply.data(), &QNetworkReply::finished, &bell, qOverload<>(&QTimer::start));
  QObject::connect(reply.data(), &QObject::destroyed, &bell, qOverload<>(&QTimer::start));
  // Waited for through a plain one-shot: QCoro hands QTimer's private signal
  // tag on as a null reference, which the sanitizer run flags.
  OneShot rung;
  QObject::connect(&bell, &QTimer::timeout, &rung, &OneShot::fire);
  if (!rung.done) co_await qCoro(&rung, &OneShot::fired);
  deadlines.stop();

  bool complete = false;
  if (reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    complete = reply->error() == QNetworkReply::NoError && result.status >= 200 && result.status <= 299 && !tooLarge;
    // Cuts the lambdas that refer to this frame's locals, because the reply itself lives on until
    // the event loop deletes it.
    reply->disconnect();
    reply->deleteLater();
  }
  // Queued behind the chunk writes on the same single thread, so they have all run before the file
  // is closed. A second writer thread would break this.
  auto finish = [part, path, complete] {
    part->file.close();
    if (!complete || part->failed) {
      part->file.remove();
      return false;
    }
    QFile::remove(path);
    return part->file.rename(path);
  };
  const bool saved = co_await onWriter(std::move(finish));
  // tooLarge also made complete false, so it can never meet saved; the status may still be 200 in
  // that case.
  result.outcome = saved ? FileDownload::Outcome::saved
                         : (tooLarge ? FileDownload::Outcome::tooLarge : FileDownload::Outcome::failed);
  co_return result;
}

}  // namespace zorva
