/*
 * Walks the user through the two permissions dictation needs by deriving the current step from
 * live readings. Polls, permission announcements and application activation all lead to a fresh
 * reading and then to advanceStepIfNeeded(), the one place that writes the step. appear() and
 * disappear() bracket the polling, and isShown_ keeps outside events from moving the step while
 * the sheet is away. A microphone request runs as a coroutine and, when refused, leaves the
 * waiting state on for the poll to end.
 */
#include "dictationviewmodel/DictationOnboardingViewModel.h"

#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/DictationService.h"
#include "platform/Clock.h"

#include <QPointer>

namespace zorva {

// openMicrophoneSettings stays empty here, so a refused request only starts the poll.
DictationOnboardingViewModel::DictationOnboardingViewModel(QObject* parent)
    : DictationOnboardingViewModel(Dependencies{&DictationService::shared(),
                                                &AccessibilityPermissionManager::shared(),
                                                &MicrophoneAccess::system(), &Clock::system(), {}},
                                   parent) {}

DictationOnboardingViewModel::DictationOnboardingViewModel(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  // The waiting flag is cleared before changed() goes out, so listeners never see an authorised
  // microphone with a request still pending. The returned value tells the poll whether access is
  // there.
  poll_ = std::make_unique<MicrophonePoll>(
      *deps_.clock, this,
      [this] {
        micPermission_ = deps_.microphone->status();
        const bool granted = micAuthorized();
        if (granted) micRequestInProgress_ = false;
        Q_EMIT changed();
        advanceStepIfNeeded();
        return granted;
      },
      [this] {
        micRequestInProgress_ = false;
        Q_EMIT changed();
      });
  // A change of the grant moves the step, once the sheet is on screen.
  connect(deps_.accessibility, &AccessibilityPermissionManager::isGrantedChanged, this, [this] {
    if (isShown_) advanceStepIfNeeded();
  });
  followPermissionMoments(
      this,
      [this] {
        if (!isShown_) return;
        refreshPermissions();
        advanceStepIfNeeded();
      },
      [this] { applicationBecameActive(); });
}

// The accessibility manager can be the shared one and outlive this object, so polling started by
// appear() is stopped here if the sheet was never closed.
DictationOnboardingViewModel::~DictationOnboardingViewModel() {
  if (isShown_) disappear();
}

bool DictationOnboardingViewModel::accessibilityGranted() const { return deps_.accessibility->isGranted(); }

QString DictationOnboardingViewModel::unavailableReason() const { return deps_.accessibility->unavailableReason(); }

QString DictationOnboardingViewModel::micTitle() const {
  // A pending request outranks the stored status: after a refusal the status may read denied while
  // the card still waits for the switch in the settings.
  if (micRequestInProgress_) return QStringLiteral("Разрешаем доступ к микрофону");
  if (micPermission_ == MicrophoneAccess::Status::denied || micPermission_ == MicrophoneAccess::Status::restricted)
    return QStringLiteral("Включите микрофон в настройках");
  return QStringLiteral("Разрешить доступ к микрофону");
}

QString DictationOnboardingViewModel::micDescription() const {
  if (micRequestInProgress_)
    return QStringLiteral("Если открылись настройки, включите тумблер Zorva AI — мы подхватим доступ автоматически");
  if (micPermission_ == MicrophoneAccess::Status::denied || micPermission_ == MicrophoneAccess::Status::restricted)
    return QStringLiteral("Включите тумблер Zorva AI в настройках микрофона");
  return QStringLiteral("Зорва запишет вашу речь для распознавания");
}

QString DictationOnboardingViewModel::micButtonTitle() const {
  return micRequestInProgress_ ? QStringLiteral("Ждем доступ...") : QStringLiteral("Разрешить");
}

void DictationOnboardingViewModel::refreshPermissions() {
  // The microphone is read before the grant is assigned, because the grant's announcement can run
  // advanceStepIfNeeded() at once, and that needs the new status.
  micPermission_ = deps_.microphone->status();
  if (micAuthorized()) micRequestInProgress_ = false;
  Q_EMIT changed();
  // Assigning the grant announces it; the step follows below.
  deps_.accessibility->setIsGranted(deps_.accessibility->isProcessTrusted());
}

void DictationOnboardingViewModel::advanceStepIfNeeded() {
  // Keyboard access is checked first: if it is withdrawn at Done, the step returns to
  // Accessibility even though the microphone is still authorised.
  Step next = Step::Accessibility;
  if (deps_.accessibility->isGranted()) next = micAuthorized() ? Step::Done : Step::Microphone;
  if (next == step_) return;
  step_ = next;
  Q_EMIT changed();
}

void DictationOnboardingViewModel::appear() {
  // Shown only once the first reading is in, so the grant's own announcement
  // during it does not count as a change.
  refreshPermissions();
  isShown_ = true;
  deps_.accessibility->startPolling();
  poll_->start(false);
  advanceStepIfNeeded();
}

void DictationOnboardingViewModel::disappear() {
  isShown_ = false;
  poll_->cancel();
  deps_.accessibility->stopPolling();
}

void DictationOnboardingViewModel::applicationBecameActive() {
  if (!isShown_) return;
  refreshPermissions();
  deps_.accessibility->startPolling();
  poll_->start(false);
  advanceStepIfNeeded();
}

void DictationOnboardingViewModel::requestAccessibility() {
  deps_.accessibility->requestPermission();
  deps_.accessibility->startPolling();
}

void DictationOnboardingViewModel::requestMicrophone() {
  if (micRequestInProgress_) return;
  // With access already there, the system is not asked and the waiting state never shows.
  if (deps_.microphone->status() == MicrophoneAccess::Status::authorized) {
    micPermission_ = MicrophoneAccess::Status::authorized;
    Q_EMIT changed();
    advanceStepIfNeeded();
    return;
  }
  micRequestInProgress_ = true;
  Q_EMIT changed();
  askForMicrophone();
}

QCoro::Task<void> DictationOnboardingViewModel::askForMicrophone() {
  // The view model may be destroyed while the request is pending; the guarded pointer then turns
  // null and no member is touched after the wait.
  QPointer<DictationOnboardingViewModel> self(this);
  bool granted = false;
  try {
    granted = co_await deps_.microphone->request();
  } catch (...) {
    granted = false;
  }
  if (!self) co_return;
  refreshPermissions();
  // Either source ends the waiting: the request's answer or the status just read. The step itself
  // follows the status alone.
  if (granted || micAuthorized()) {
    micRequestInProgress_ = false;
    Q_EMIT changed();
  } else {
    // micRequestInProgress_ stays true on this path, so the button keeps its waiting title until a
    // poll callback or a later refresh clears it.
    if (deps_.openMicrophoneSettings) deps_.openMicrophoneSettings();
    poll_->start(false);
  }
  advanceStepIfNeeded();
}

void DictationOnboardingViewModel::finish() {
  // Also when it was on: switching on starts the hot key now that the grant is in.
  if (deps_.dictation) deps_.dictation->setIsEnabled(true);
  Q_EMIT completed();
  Q_EMIT closeRequested();
}

}  // namespace zorva
