/*
 * Combines two conditions into one trust, a session that can watch keys and the user's stored
 * grant, and caches the last reading in isGranted_. A request stores the grant and reads the trust
 * again; if the session still stands in the way, a one-second timer repeats the reading until it
 * holds. Trust gained through a request or found by a poll is announced by announceGrant.
 */
#include "dictation/AccessibilityPermissionManager.h"

#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/X11Keyboard.h"

namespace zorva {

AccessibilityPermissionManager& AccessibilityPermissionManager::shared() {
  // Allocated and not deleted, so no destructor runs at exit.
  static auto* manager =
      new AccessibilityPermissionManager(UserDefaults::standard(), Clock::system(), &X11Keyboard::unavailableReason);
  return *manager;
}

AccessibilityPermissionManager::AccessibilityPermissionManager(UserDefaults& defaults, Clock& clock,
                                                               std::function<QString()> sessionProblem,
                                                               QObject* parent)
    : QObject(parent), defaults_(defaults), clock_(clock), sessionProblem_(std::move(sessionProblem)) {
  isGranted_ = isProcessTrusted();
}

void AccessibilityPermissionManager::setIsGranted(bool granted) {
  isGranted_ = granted;
  Q_EMIT isGrantedChanged();  // on every assignment, as observers refresh on it
}

QString AccessibilityPermissionManager::unavailableReason() const {
  return sessionProblem_ ? sessionProblem_() : QString();
}

bool AccessibilityPermissionManager::isProcessTrusted() const {
  return unavailableReason().isEmpty() && defaults_.boolean(grantKey).value_or(false);
}

void AccessibilityPermissionManager::requestPermission() {
  // Read before the grant is stored, so a repeated request by an already trusted process announces
  // nothing.
  const bool wasTrusted = isProcessTrusted();
  defaults_.set(grantKey, true);
  setIsGranted(isProcessTrusted());
  if (!isGranted_) {
    startPolling();
    return;
  }
  // The grant itself is the moment: announced now, not at a poll's next
  // tick, which leaving the page within the second would cancel.
  if (!wasTrusted) announceGrant();
}

void AccessibilityPermissionManager::announceGrant() {
  NotificationCenter::defaultCenter().post(notifications::accessibilityPermissionGranted);
  logLine(QStringLiteral("✅ [Accessibility] Permission granted"));
}

void AccessibilityPermissionManager::startPolling() {
  // Cancels a pending poll first, so a call while polling restarts the wait instead of adding a
  // second timer.
  stopPolling();
  schedulePoll();
}

void AccessibilityPermissionManager::stopPolling() {
  if (pollTimer_) clock_.cancel(*pollTimer_);
  pollTimer_.reset();
}

void AccessibilityPermissionManager::schedulePoll() {
  pollTimer_ = clock_.schedule(std::chrono::seconds(1), this, [this] {
    // This timer has fired, so its id is dropped; isPolling then stays false unless schedulePoll
    // stores a new one.
    pollTimer_.reset();
    const bool trusted = isProcessTrusted();
    setIsGranted(trusted);
    if (!trusted) {
      schedulePoll();
      return;
    }
    announceGrant();
  });
}

}  // namespace zorva
