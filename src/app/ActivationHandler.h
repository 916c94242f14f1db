#pragma once

#include <QObject>

#include <functional>

namespace zorva {

class Clock;

// Turns the application's state changes into "the app became active" events.
// The state found at start does not count. On X11 the state drops to inactive
// for a moment whenever focus moves between the app's own windows and popups:
// a return to active within `flickerMs` of leaving is such a flicker and does
// not count either.
class ActivationHandler : public QObject {
  Q_OBJECT
 public:
  static constexpr int flickerMs = 400;

  ActivationHandler(Clock& clock, std::function<void()> onActivated, QObject* parent = nullptr);

  void applicationStateChanged(Qt::ApplicationState state);
  int activations() const { return activations_; }

 private:
  Clock& clock_;
  std::function<void()> onActivated_;
  bool seenFirstState_ = false;
  bool active_ = false;
  bool away_ = false;
  quint64 pendingAway_ = 0;
  int activations_ = 0;
};

}  // namespace zorva
