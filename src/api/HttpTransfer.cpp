#include "api/HttpTransfer.h"

#include "api/Cancellation.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

namespace zorva {

QByteArray HttpResponse::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

namespace {

// Owns the reply unless someone else destroys it first (its network access
// manager going away deletes it).
struct ReplyDeleter {
  void operator()(QPointer<QNetworkReply>* guard) const {
    if (QNetworkReply* reply = guard->data()) {
      reply->disconnect();
      if (reply->isRunning()) reply->abort();
      reply->deleteLater();
    }
    delete guard;
  }
};

// Wakes the waiting transfer when the reply finishes or is destroyed.
class ReplyWaiter : public QObject {
  Q_OBJECT
 public:
  explicit ReplyWaiter(QNetworkReply* reply) {
    // Queued: the transfer never goes on inside the reply's (or its
    // manager's) own teardown.
    QObject::connect(reply, &QNetworkReply::finished, this, &ReplyWaiter::wake, Qt::QueuedConnection);
    QObject::connect(reply, &QObject::destroyed, this, &ReplyWaiter::wake, Qt::QueuedConnection);
  }
 Q_SIGNALS:
  void done();

 private:
  // Once only: a reply that finishes and is then destroyed queues two
  // wake-ups, and the second would resume a transfer that has already ended.
  void wake() {
    if (woken_) return;
    woken_ = true;
    Q_EMIT done();
  }
  bool woken_ = false;
};

QCoro::Task<HttpResponse> awaitReply(QNetworkReply* rawReply, TransferLimits limits, Cancellation* cancel) {
  std::unique_ptr<QPointer<QNetworkReply>, ReplyDeleter> owner(new QPointer<QNetworkReply>(rawReply));
  struct Access {
    QPointer<QNetworkReply>& p;
    QNetworkReply* get() const { return p.data(); }
    QNetworkReply* operator->() const { return p.data(); }
  } reply{*owner};
  bool timedOut = false;
  bool tooLarge = false;

  QTimer idle;
  idle.setSingleShot(true);
  idle.setInterval(limits.idle);
  QTimer whole;
  whole.setSingleShot(true);
  whole.setInterval(limits.whole);
  auto expire = [&timedOut, r = reply.get()] {
    timedOut = true;
    r->abort();
  };
  QObject::connect(&idle, &QTimer::timeout, reply.get(), expire);
  QObject::connect(&whole, &QTimer::timeout, reply.get(), expire);
  auto touch = [&idle] { idle.start(); };
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle, touch);
  QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &idle, touch);
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, touch);
  if (limits.maxBytes > 0) {
    // Refused as soon as the announced or the received length passes the cap,
    // so an endless body never fills the memory.
    const qint64 cap = limits.maxBytes;
    auto refuse = [&tooLarge, r = reply.get()] {
      tooLarge = true;
      r->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [cap, refuse](qint64 received, qint64 total) {
                       if (received > cap || total > cap) refuse();
                     });
  }
  idle.start();
  if (limits.whole.count() > 0) whole.start();

  QPointer<Cancellation> cancelGuard(cancel);
  if (cancel) {
    if (cancel->isCancelled()) reply->abort();
    QObject::connect(cancel, &Cancellation::cancelled, reply.get(), [r = reply.get()] { r->abort(); });
  }

  if (reply->isRunning()) {
    // Deleted later: the wake-up comes from inside its own signal.
    std::unique_ptr<ReplyWaiter, void (*)(ReplyWaiter*)> waiter(new ReplyWaiter(reply.get()),
                                                              [](ReplyWaiter* w) { w->deleteLater(); });
    co_await qCoro(waiter.get(), &ReplyWaiter::done);
  }
  idle.stop();
  whole.stop();
  // Destroyed before it finished: the caller learns the exchange was lost
  // instead of waiting for ever.
  if (!reply.get())
    throw TransportError(TransportError::Code::networkConnectionLost, QStringLiteral("Запрос прерван"));
  if (tooLarge) throw TransportError(TransportError::Code::badServerResponse, QStringLiteral("Ответ слишком большой"));

  const auto error = reply->error();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Qt reports a plain HTTP 400 as ProtocolInvalidOperationError, inside the
  // protocol-failure range: with a status in hand it is the service's answer.
  const bool answeredBadRequest = error == QNetworkReply::ProtocolInvalidOperationError && status.isValid();
  if ((TransportError::isTransportFailure(error) && !answeredBadRequest) ||
      error == QNetworkReply::OperationCanceledError)
    throw TransportError::fromReply(error, reply->errorString(), timedOut);

  if (!status.isValid()) throw APIError::unknown();

  HttpResponse response;
  response.status = status.toInt();
  response.headers = reply->rawHeaderPairs();
  response.contentType = reply->rawHeader("Content-Type");
  response.body = reply->readAll();
  response.url = reply->url();
  // Qt sometimes ends a reply whose connection dropped mid-body without an
  // error; a body shorter than announced is a lost connection, not an answer.
  bool lengthKnown = false;
  const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
  if (lengthKnown && announced > response.body.size() && reply->rawHeader("Content-Encoding").isEmpty())
    throw TransportError(TransportError::Code::networkConnectionLost, QStringLiteral("Соединение прервано"));
  co_return response;
}

}  // namespace

QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                   QByteArray body, TransferLimits limits, Cancellation* cancel) {
  QNetworkReply* reply = body.isNull() && method != "POST" && method != "PUT" && method != "PATCH"
                             ? network.sendCustomRequest(request, method)
                             : network.sendCustomRequest(request, method, body);
  co_return co_await awaitReply(reply, limits, cancel);
}

QCoro::Task<HttpResponse> sendHttpMultipart(QNetworkAccessManager& network, QNetworkRequest request,
                                            QHttpMultiPart* multipart, TransferLimits limits, Cancellation* cancel) {
  QNetworkReply* reply = network.post(request, multipart);
  multipart->setParent(reply);
  co_return co_await awaitReply(reply, limits, cancel);
}

}  // namespace zorva

#include "HttpTransfer.moc"
