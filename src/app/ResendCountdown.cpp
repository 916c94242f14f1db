/*
 * Sixty ticks bring the count from 60 to 0, the 61st clears timerActive_, and later ticks do
 * nothing until restart.
 */
#include "app/ResendCountdown.h"

namespace zorva {

void ResendCountdown::tick() {
  if (timerActive_ && resendTimer_ > 0) {
    --resendTimer_;
    Q_EMIT changed();
  } else if (resendTimer_ == 0 && timerActive_) {
    timerActive_ = false;
    Q_EMIT changed();
  }
}

void ResendCountdown::restart() {
  resendTimer_ = startSeconds;
  timerActive_ = true;
  Q_EMIT changed();
}

}  // namespace zorva
