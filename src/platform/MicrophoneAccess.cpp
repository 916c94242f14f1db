/*
 * Supplies one process-wide microphone permission object that reports access as authorized and
 * answers requests with true, without prompting the user.
 */
#include "platform/MicrophoneAccess.h"

namespace zorva {

namespace {
class DesktopMicrophoneAccess : public MicrophoneAccess {
 public:
  Status status() const override { return Status::authorized; }
  QCoro::Task<bool> request() override { co_return true; }
};
}  // namespace

MicrophoneAccess& MicrophoneAccess::system() {
  static DesktopMicrophoneAccess access;
  return access;
}

}  // namespace zorva
