/*
 * Downloads a media file into a growing memory buffer that readers can use while it fills.
 * MediaDownload appends network bytes to a StreamBuffer, and StreamBufferDevice presents that
 * buffer to a player as a QIODevice. One mutex guards the buffer's bytes, state and expected size,
 * and a wait condition wakes readers on new bytes, on the end or on cancellation. A download ends
 * once, through end(), or quietly in its destructor.
 */
#include "media/MediaStream.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace zorva {

// ---- the buffer ----

void StreamBuffer::append(const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  QMutexLocker lock(&mutex_);
  // Bytes arriving after the end are dropped, so the size of a complete buffer no longer changes.
  if (state_ != State::receiving) return;
  data_.append(bytes);
  arrived_.wakeAll();
}

void StreamBuffer::setExpectedSize(qint64 size) {
  QMutexLocker lock(&mutex_);
  expected_ = size;
}

void StreamBuffer::finish(bool ok) {
  QMutexLocker lock(&mutex_);
  // The first ending wins; a later call cannot turn a complete buffer into a failed one.
  if (state_ != State::receiving) return;
  state_ = ok ? State::complete : State::failed;
  // A file that ended short of its announced length is as long as it is.
  if (ok) expected_ = data_.size();
  arrived_.wakeAll();
}

// Taking the mutex matters: a reader that tested its cancel flag just before it was set is already
// waiting by the time the lock is won, so the wake-up cannot slip in between.
void StreamBuffer::wakeReaders() {
  QMutexLocker lock(&mutex_);
  arrived_.wakeAll();
}

StreamBuffer::State StreamBuffer::state() const {
  QMutexLocker lock(&mutex_);
  return state_;
}

qint64 StreamBuffer::received() const {
  QMutexLocker lock(&mutex_);
  return data_.size();
}

qint64 StreamBuffer::size() const {
  QMutexLocker lock(&mutex_);
  return expected_ >= 0 ? expected_ : data_.size();
}

// Returns the number of bytes copied, 0 at the end or when nothing is there yet without waiting,
// and -1 after failure or cancellation. Bytes already received are handed out first in all these
// cases: with 300 received, reading 64 from position 280 gives 20. The position must not be
// negative.
qint64 StreamBuffer::readAt(qint64 position, char* out, qint64 length, bool wait, const std::atomic_bool* cancelled) {
  QMutexLocker lock(&mutex_);
  const auto isCancelled = [cancelled] { return cancelled && cancelled->load(); };
  // A loop, since a wake-up may bring too few bytes to reach the position. Waiting releases the
  // mutex, which lets append in.
  while (wait && position >= data_.size() && state_ == State::receiving && !isCancelled()) {
    ++waiting_;
    arrived_.wait(&mutex_);
    --waiting_;
  }
  if (position < data_.size()) {
    const qint64 n = std::min(length, data_.size() - position);
    std::memcpy(out, data_.constData() + position, size_t(n));
    return n;
  }
  if (state_ == State::complete) return 0;
  // Failed, cancelled, or (without waiting) not there yet.
  return state_ == State::receiving && !isCancelled() ? 0 : -1;
}

QByteArray StreamBuffer::bytes() const {
  QMutexLocker lock(&mutex_);
  return data_;
}

int StreamBuffer::waitingReaders() const {
  QMutexLocker lock(&mutex_);
  return waiting_;
}

// ---- the device ----

StreamBufferDevice::StreamBufferDevice(std::shared_ptr<StreamBuffer> buffer, QObject* parent)
    : QIODevice(parent), buffer_(std::move(buffer)) {}

qint64 StreamBufferDevice::size() const { return buffer_->size(); }

// Counts up to the announced size, so it can include bytes that have not arrived: size 1000 at
// position 300 gives 700.
qint64 StreamBufferDevice::bytesAvailable() const { return std::max<qint64>(0, buffer_->size() - pos()); }

void StreamBufferDevice::cancel() {
  cancelled_ = true;
  buffer_->wakeReaders();
}

bool StreamBufferDevice::atEnd() const {
  const StreamBuffer::State state = buffer_->state();
  if (state == StreamBuffer::State::receiving && !cancelled_) return false;
  // Measured against the bytes received, not size(), because a failed download keeps its longer
  // announced size.
  return pos() >= buffer_->received();
}

qint64 StreamBufferDevice::readData(char* data, qint64 maxSize) {
  // The window's thread fills the buffer: waiting there would wait for ever.
  const bool mayWait = QThread::currentThread() != QCoreApplication::instance()->thread();
  return buffer_->readAt(pos(), data, maxSize, mayWait, &cancelled_);
}

// ---- the download ----

MediaDownload::MediaDownload(QNetworkAccessManager& network, const QUrl& url, Options options, QObject* parent)
    : QObject(parent), options_(options) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // The range is inclusive: a limit of 1000 asks for bytes 0-999. A server may ignore it, so
  // onReadyRead cuts the data as well.
  if (options_.prefixOnly && options_.maxBytes > 0)
    request.setRawHeader("Range", "bytes=0-" + QByteArray::number(options_.maxBytes - 1));
  reply_ = network.get(request);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &MediaDownload::onMetaData);
  connect(reply_, &QNetworkReply::readyRead, this, &MediaDownload::onReadyRead);
  connect(reply_, &QNetworkReply::finished, this, &MediaDownload::onFinished);
  idle_.setSingleShot(true);
  idle_.setInterval(options_.idle);
  connect(&idle_, &QTimer::timeout, this, [this] { fail(QStringLiteral("Превышено время ожидания")); });
  // Restarted whenever headers or data arrive, so it limits a pause and not the whole download.
  idle_.start();
}

MediaDownload::~MediaDownload() {
  if (reply_) {
    // Disconnected first, because abort() emits finished at once and would call back into an
    // object being destroyed.
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
  // Readers waiting on the buffer learn it will not grow; nobody is told
  // by a signal from a destructor.
  if (!ended_) buffer_->finish(false);
}

void MediaDownload::cancel() { fail(QStringLiteral("Отменено")); }

void MediaDownload::onMetaData() {
  idle_.start();
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) status_ = status.toInt();
  // Redirects are followed by the reply itself; an error page is no video.
  if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
    if (status.toInt() >= 300 && status.toInt() < 400) return;
    fail(QStringLiteral("HTTP %1").arg(status.toInt()));
    return;
  }
  bool known = false;
  const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
  // With a content encoding the header counts encoded bytes while the reply delivers decoded ones,
  // so the length says nothing about the buffer.
  if (known && reply_->rawHeader("Content-Encoding").isEmpty()) {
    if (options_.maxBytes > 0 && length > options_.maxBytes && !options_.prefixOnly) {
      fail(QStringLiteral("Файл слишком большой"));
      return;
    }
    buffer_->setExpectedSize(options_.prefixOnly && options_.maxBytes > 0 ? std::min(length, options_.maxBytes) : length);
  }
}

void MediaDownload::onReadyRead() {
  if (ended_ || !reply_) return;
  idle_.start();
  QByteArray bytes = reply_->readAll();
  if (options_.maxBytes > 0) {
    const qint64 room = options_.maxBytes - buffer_->received();
    if (bytes.size() >= room) {
      if (!options_.prefixOnly) {
        fail(QStringLiteral("Файл слишком большой"));
        return;
      }
      // The first part is all that was wanted.
      buffer_->append(bytes.left(room));
      reply_->disconnect(this);
      reply_->abort();
      end(true);
      return;
    }
  }
  buffer_->append(bytes);
  Q_EMIT progress(buffer_->received(), buffer_->size());
}

void MediaDownload::onFinished() {
  if (ended_ || !reply_) return;
  // Takes the bytes still unread. That can itself end the download at the limit, hence the second
  // test of ended_.
  onReadyRead();
  if (ended_) return;
  if (reply_->error() != QNetworkReply::NoError) {
    fail(reply_->errorString());
    return;
  }
  const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  status_ = status;
  if (status < 200 || status > 299) {
    fail(QStringLiteral("HTTP %1").arg(status));
    return;
  }
  bool known = false;
  const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
  // Cut short without an error: the connection was lost, the file is not whole.
  if (known && reply_->rawHeader("Content-Encoding").isEmpty() && buffer_->received() < length &&
      !(options_.prefixOnly && buffer_->received() >= options_.maxBytes)) {
    fail(QStringLiteral("Соединение прервано"));
    return;
  }
  end(true);
}

void MediaDownload::fail(const QString& why) {
  if (ended_) return;
  // Stored before end() emits finished, so listeners can already read the reason.
  error_ = why;
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
  }
  end(false);
}

void MediaDownload::end(bool ok) {
  if (ended_) return;
  ended_ = true;
  idle_.stop();
  // Settled before the signal, as finishDownload in the media cache reads the buffer's state when
  // it wakes. The reply is deleted later because this may run inside one of its own signals.
  buffer_->finish(ok);
  if (reply_) reply_->deleteLater();
  Q_EMIT finished(ok);
}

}  // namespace zorva
