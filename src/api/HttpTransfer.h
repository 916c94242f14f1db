#pragma once

#include "api/APIError.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

#include <chrono>

#include <qcoro/qcorotask.h>

class QHttpMultiPart;

namespace zorva {

class Cancellation;

struct HttpResponse {
  int status = 0;
  QByteArray contentType;  // as sent; empty when missing
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  QUrl url;

  QByteArray header(const QByteArray& name) const;
};

struct TransferLimits {
  std::chrono::milliseconds idle{15000};   // no bytes moving for this long
  std::chrono::milliseconds whole{30000};  // the whole exchange; zero: no limit (a slow but moving download goes on)
  qint64 maxBytes = 0;                     // a longer reply body is refused; zero: no cap
};

// Sends one request and waits for the whole reply. Every HTTP exchange of the
// app goes through here, so time limits, cancellation and the mapping of
// Qt's failures are the same everywhere. Throws TransportError when the
// service could not be reached or the connection broke, APIError::unknown when
// the answer is not HTTP. Any HTTP status is returned, not thrown.
QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                   QByteArray body, TransferLimits limits, Cancellation* cancel = nullptr);

// The same with a multipart body; the transfer takes ownership of `multipart`.
QCoro::Task<HttpResponse> sendHttpMultipart(QNetworkAccessManager& network, QNetworkRequest request,
                                            QHttpMultiPart* multipart, TransferLimits limits,
                                            Cancellation* cancel = nullptr);

}  // namespace zorva
