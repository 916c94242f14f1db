#pragma once

#include <QObject>

namespace zorva {

// Lets a caller abandon a request it started: the request ends at once with
// TransportError::Code::cancelled. One token may cover several requests.
class Cancellation : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool isCancelled() const { return cancelled_; }
  void cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    Q_EMIT cancelled();
  }

 Q_SIGNALS:
  void cancelled();

 private:
  bool cancelled_ = false;
};

}  // namespace zorva
