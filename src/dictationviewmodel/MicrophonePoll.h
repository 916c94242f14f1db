#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zorva {

// The watch for a microphone permission the user turns on elsewhere: up to
// 75 checks 0.8 s apart (about a minute), ended by a check that reports
// success, by a restart or by cancel. A cancelled poll changes nothing more.
class MicrophonePoll {
 public:
  static constexpr int maxPasses = 75;
  static constexpr std::chrono::milliseconds interval{800};

  // `check` reads the state and says whether the watch is over; `gaveUp`
  // runs when the last pass still found it not over.
  MicrophonePoll(Clock& clock, QObject* context, std::function<bool()> check, std::function<void()> gaveUp = {});
  ~MicrophonePoll() { cancel(); }
  MicrophonePoll(const MicrophonePoll&) = delete;
  MicrophonePoll& operator=(const MicrophonePoll&) = delete;

  // Cancels any running poll and starts anew; the first check comes at once
  // or after one interval.
  void start(bool checkAtOnce);
  void cancel();
  bool isRunning() const { return timer_.has_value() || inPass_; }
  int passes() const { return passes_; }

 private:
  void pass();
  void scheduleNext();

  Clock& clock_;
  QObject* context_;
  std::function<bool()> check_;
  std::function<void()> gaveUp_;
  std::optional<Clock::TimerId> timer_;
  int passes_ = 0;
  bool inPass_ = false;
  quint64 generation_ = 0;
};

// The moments a permission view reads the permissions again: each
// announcement of the keyboard grant and each time the app comes to the
// front, for as long as `owner` lives.
void followPermissionMoments(QObject* owner, std::function<void()> granted, std::function<void()> becameActive);

}  // namespace zorva
