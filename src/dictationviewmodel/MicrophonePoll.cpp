/*
 * Repeats a caller's check on a clock timer until it reports success, the passes run out or the
 * poll is cancelled. Starting and cancelling both advance a generation number, and each pass
 * compares it after its check, so a poll restarted from inside its own check never leaves two
 * timers running. A separate helper ties permission re-reads to the grant notification and to app
 * activation.
 */
#include "dictationviewmodel/MicrophonePoll.h"

#include "platform/NotificationCenter.h"

#include <QGuiApplication>

namespace zorva {

MicrophonePoll::MicrophonePoll(Clock& clock, QObject* context, std::function<bool()> check,
                               std::function<void()> gaveUp)
    : clock_(clock), context_(context), check_(std::move(check)), gaveUp_(std::move(gaveUp)) {}

void MicrophonePoll::start(bool checkAtOnce) {
  cancel();
  passes_ = 0;
  if (checkAtOnce)
    pass();
  else
    scheduleNext();
}

void MicrophonePoll::cancel() {
  ++generation_;
  if (timer_) clock_.cancel(*timer_);
  timer_.reset();
  inPass_ = false;
}

void MicrophonePoll::scheduleNext() {
  timer_ = clock_.schedule(interval, context_, [this] {
    // The fired id is dropped first, so a restart from inside the check finds no spent timer to
    // cancel.
    timer_.reset();
    pass();
  });
}

void MicrophonePoll::pass() {
  const quint64 generation = generation_;
  ++passes_;
  inPass_ = true;
  const bool over = check_();
  // The check may have restarted or cancelled this poll.
  if (generation != generation_) return;
  inPass_ = false;
  if (over) return;
  // Checking at once, the 75th pass falls 74 × 0.8 = 59.2 s after the start, otherwise at 60 s.
  if (passes_ >= maxPasses) {
    if (gaveUp_) gaveUp_();
    return;
  }
  scheduleNext();
}

void followPermissionMoments(QObject* owner, std::function<void()> granted, std::function<void()> becameActive) {
  NotificationCenter::defaultCenter().observe(notifications::accessibilityPermissionGranted, owner,
                                              [granted = std::move(granted)](const Notification&) { granted(); });
  if (!qGuiApp) return;
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, owner,
                   [becameActive = std::move(becameActive)](Qt::ApplicationState state) {
                     if (state == Qt::ApplicationActive) becameActive();
                   });
}

}  // namespace zorva
