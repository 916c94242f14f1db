/*
 * Decides whether the card offering dictation is on screen. reevaluate() combines the host's flag,
 * the stored dismissal and the missing setup, and runs on each service or grant announcement;
 * refresh() supplies new permission readings. The two call into each other, which shown_ keeps
 * from looping.
 */
#include "dictationviewmodel/DictationPromoViewModel.h"

#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/DictationService.h"
#include "dictationviewmodel/MicrophonePoll.h"
#include "platform/UserDefaults.h"


namespace zorva {

DictationPromoViewModel::DictationPromoViewModel(QObject* parent)
    : DictationPromoViewModel(Dependencies{&DictationService::shared(), &AccessibilityPermissionManager::shared(),
                                           &MicrophoneAccess::system(), &UserDefaults::standard()},
                              parent) {}

DictationPromoViewModel::DictationPromoViewModel(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(deps) {
  // Read before the first reevaluate(), which would otherwise judge the microphone as not
  // determined.
  micPermission_ = deps_.microphone->status();
  connect(deps_.dictation, &DictationService::isEnabledChanged, this, &DictationPromoViewModel::reevaluate);
  connect(deps_.accessibility, &AccessibilityPermissionManager::isGrantedChanged, this,
          &DictationPromoViewModel::reevaluate);
  followPermissionMoments(
      this,
      [this] {
        if (shown_) refresh();
      },
      [this] { applicationBecameActive(); });
  reevaluate();
}

bool DictationPromoViewModel::isDismissed() const {
  // No stored value counts as not dismissed.
  return deps_.defaults->boolean(dismissedKey).value_or(false);
}

bool DictationPromoViewModel::needsSetup() const {
  return !deps_.dictation->isEnabled() || !deps_.accessibility->isGranted() ||
         micPermission_ != MicrophoneAccess::Status::authorized;
}

void DictationPromoViewModel::setHostVisible(bool on) {
  if (hostVisible_ == on) return;
  hostVisible_ = on;
  reevaluate();
}

void DictationPromoViewModel::reevaluate() {
  const bool shown = hostVisible_ && !isDismissed() && needsSetup();
  const bool appeared = shown && !shown_;
  // Stored before refresh() runs below: the grant's announcement re-enters this method, which must
  // find the card already shown and not count a second appearance.
  shown_ = shown;
  Q_EMIT changed();
  // The card re-reads the permissions each time it comes on screen.
  if (appeared) refresh();
}

void DictationPromoViewModel::refresh() {
  // The microphone goes first so that the re-evaluation set off by the grant sees its new status.
  micPermission_ = deps_.microphone->status();
  // Assigning the grant announces it, which re-evaluates the card.
  deps_.accessibility->setIsGranted(deps_.accessibility->isProcessTrusted());
}

void DictationPromoViewModel::applicationBecameActive() {
  if (shown_) refresh();
}

void DictationPromoViewModel::enable() {
  // The card is hidden before the signal, so a listener that opens the onboarding finds it gone.
  hostVisible_ = false;
  reevaluate();
  Q_EMIT enableRequested();
}

void DictationPromoViewModel::dismiss() {
  // The stored flag outlasts hostVisible_: setting that to true later does not bring the card
  // back.
  deps_.defaults->set(dismissedKey, true);
  hostVisible_ = false;
  reevaluate();
  Q_EMIT dismissed();
}

}  // namespace zorva
