#pragma once

#include "dictationviewmodel/MicrophonePoll.h"
#include "platform/MicrophoneAccess.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zorva {

class AccessibilityPermissionManager;
class Clock;
class DictationService;

// The dictation onboarding sheet: keyboard access first, then the
// microphone, then how dictation starts. The step follows the live
// permissions, never stored progress, so it can move back when one is
// withdrawn. Finishing switches dictation on; closing changes nothing.
class DictationOnboardingViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(Step step READ step NOTIFY changed)
  Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed)
  Q_PROPERTY(bool micAuthorized READ micAuthorized NOTIFY changed)
  Q_PROPERTY(bool micRequestInProgress READ micRequestInProgress NOTIFY changed)
  Q_PROPERTY(QString micTitle READ micTitle NOTIFY changed)
  Q_PROPERTY(QString micDescription READ micDescription NOTIFY changed)
  Q_PROPERTY(QString micButtonTitle READ micButtonTitle NOTIFY changed)
  // Why this session cannot dictate at all; empty when it can.
  Q_PROPERTY(QString unavailableReason READ unavailableReason CONSTANT)
 public:
  enum class Step { Accessibility, Microphone, Done };
  Q_ENUM(Step)

  struct Dependencies {
    DictationService* dictation = nullptr;
    AccessibilityPermissionManager* accessibility = nullptr;
    MicrophoneAccess* microphone = nullptr;
    Clock* clock = nullptr;
    std::function<void()> openMicrophoneSettings;
  };

  explicit DictationOnboardingViewModel(QObject* parent = nullptr);
  explicit DictationOnboardingViewModel(Dependencies deps, QObject* parent = nullptr);
  ~DictationOnboardingViewModel() override;

  Step step() const { return step_; }
  bool accessibilityGranted() const;
  MicrophoneAccess::Status micPermission() const { return micPermission_; }
  bool micAuthorized() const { return micPermission_ == MicrophoneAccess::Status::authorized; }
  bool micRequestInProgress() const { return micRequestInProgress_; }
  QString micTitle() const;
  QString micDescription() const;
  QString micButtonTitle() const;
  QString unavailableReason() const;
  bool isMicPolling() const { return poll_->isRunning(); }

  // The sheet came on screen / went away.
  Q_INVOKABLE void appear();
  Q_INVOKABLE void disappear();
  void applicationBecameActive();

  // Card 1's button: the grant, then its poll.
  Q_INVOKABLE void requestAccessibility();
  // Card 2's button.
  Q_INVOKABLE void requestMicrophone();
  // "Продолжить": dictation is switched on and the sheet closes.
  Q_INVOKABLE void finish();

 Q_SIGNALS:
  void changed();
  void completed();
  void closeRequested();

 private:
  void refreshPermissions();
  void advanceStepIfNeeded();
  QCoro::Task<void> askForMicrophone();

  Dependencies deps_;
  std::unique_ptr<MicrophonePoll> poll_;
  MicrophoneAccess::Status micPermission_ = MicrophoneAccess::Status::notDetermined;
  Step step_ = Step::Accessibility;
  bool micRequestInProgress_ = false;
  bool isShown_ = false;
};

}  // namespace zorva
