#pragma once

#include <QObject>

namespace zorva {

// The code screen's wait before a new code may be asked for: 60, 59, … 0
// seconds, one step per tick; the tick after 0 offers the resend button.
// The screen drives tick() from a one-second timer.
class ResendCountdown : public QObject {
  Q_OBJECT
  Q_PROPERTY(int resendTimer READ resendTimer NOTIFY changed)
  Q_PROPERTY(bool timerActive READ timerActive NOTIFY changed)
 public:
  static constexpr int startSeconds = 60;
  using QObject::QObject;

  int resendTimer() const { return resendTimer_; }
  bool timerActive() const { return timerActive_; }

  Q_INVOKABLE void tick();
  // After "Отправить повторно": back to 60 and running, whatever the request's outcome.
  Q_INVOKABLE void restart();

 Q_SIGNALS:
  void changed();

 private:
  int resendTimer_ = startSeconds;
  bool timerActive_ = true;
};

}  // namespace zorva
