/*
 * Counts a return to active when the app had been away for long enough, using a delayed clock
 * callback to tell leaving from a flicker. Back after 200 ms, the callback is cancelled and away_
 * is still false, so nothing counts; back after 500 ms, it has run and one activation is reported.
 */
#include "app/ActivationHandler.h"

#include "platform/Clock.h"

namespace zorva {

ActivationHandler::ActivationHandler(Clock& clock, std::function<void()> onActivated, QObject* parent)
    : QObject(parent), clock_(clock), onActivated_(std::move(onActivated)) {}

void ActivationHandler::applicationStateChanged(Qt::ApplicationState state) {
  const bool active = state == Qt::ApplicationActive;
  if (!seenFirstState_) {
    seenFirstState_ = true;
    active_ = active;
    // A start in the background is away at once, so the first active state counts.
    away_ = !active;
    return;
  }
  if (active == active_) return;
  active_ = active;
  if (!active) {
    // Only a stay away longer than a focus hand-over counts as leaving.
    pendingAway_ = clock_.schedule(std::chrono::milliseconds(flickerMs), this, [this] {
      pendingAway_ = 0;
      away_ = true;
    });
    return;
  }
  if (pendingAway_) {
    clock_.cancel(pendingAway_);
    pendingAway_ = 0;
  }
  if (!away_) return;
  away_ = false;
  ++activations_;
  if (onActivated_) onActivated_();
}

}  // namespace zorva
