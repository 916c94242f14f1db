#pragma once

#include <qcoro/qcorotask.h>

namespace zorva {

// Whether the app may record from the microphone, and the question to the
// user when that is not decided yet.
class MicrophoneAccess {
 public:
  enum class Status { notDetermined, restricted, denied, authorized };
  virtual ~MicrophoneAccess() = default;
  virtual Status status() const = 0;
  // Asks the user once; whether access was given.
  virtual QCoro::Task<bool> request() = 0;

  // A Linux desktop grants every program of the user the microphone; a
  // missing device or sound server shows when the recording starts.
  static MicrophoneAccess& system();
};

}  // namespace zorva
