#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zorva {

class UserDefaults;

// Whether the app may watch the keyboard and type into other windows. On
// Linux that takes an X11 session with the XInput 2 and XTest extensions and
// the user's own grant, given in the dictation onboarding and stored; without
// both, no keyboard watcher runs. Polls once a second until it is trusted
// and then posts accessibilityPermissionGranted.
class AccessibilityPermissionManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isGranted READ isGranted WRITE setIsGranted NOTIFY isGrantedChanged)
  Q_PROPERTY(QString unavailableReason READ unavailableReason CONSTANT)
 public:
  static inline const QString grantKey = QStringLiteral("dictationKeyboardAccessGranted");

  static AccessibilityPermissionManager& shared();
  // `sessionProblem` tells why the session cannot watch keys (empty: it can).
  AccessibilityPermissionManager(UserDefaults& defaults, Clock& clock, std::function<QString()> sessionProblem,
                                 QObject* parent = nullptr);

  bool isGranted() const { return isGranted_; }
  void setIsGranted(bool granted);
  // The trust as it stands now (the session and the stored grant).
  bool isProcessTrusted() const;
  QString unavailableReason() const;

  // The user's grant: stored, then the trust read; polls while not trusted.
  // A grant that makes the process trusted is announced at once.
  void requestPermission();
  void startPolling();
  void stopPolling();
  bool isPolling() const { return pollTimer_.has_value(); }

 Q_SIGNALS:
  void isGrantedChanged();

 private:
  void schedulePoll();
  void announceGrant();

  UserDefaults& defaults_;
  Clock& clock_;
  std::function<QString()> sessionProblem_;
  bool isGranted_ = false;
  std::optional<Clock::TimerId> pollTimer_;
};

}  // namespace zorva
