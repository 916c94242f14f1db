/*
 * Presents the dictation settings page by translating the state of the service, the permissions
 * and the hot key into rows, labels and status values. Only the microphone status is cached here;
 * the rest is read from its owner on demand, and the owners' signals are forwarded as one
 * changed(). pageShown() and pageHidden() bracket the polling, and isShown_ gates the outside
 * events that refresh permissions. User actions go straight to the owners, whose answers come back
 * through the same signals or an explicit changed().
 */
#include "dictationviewmodel/DictationSettingsViewModel.h"

#include "dictation/AccessibilityPermissionManager.h"
#include "dictation/DictationService.h"
#include "dictation/GlobalHotkeyManager.h"
#include "platform/Clock.h"

#include <QPointer>
#include <QVariantMap>

namespace zorva {

namespace {

// The toggles' labels: the key as it is printed on a PC keyboard, with its sign.
QString toggleLabel(HotkeyOption option) {
  switch (option) {
    case HotkeyOption::fn: return QStringLiteral("Shift ⇧");
    case HotkeyOption::control: return QStringLiteral("Ctrl ⌃");
    case HotkeyOption::option: return QStringLiteral("Alt ⌥");
    case HotkeyOption::command: return QStringLiteral("Super ❖");
  }
  return {};
}

}  // namespace

// openMicrophoneSettings is left empty, so with these dependencies a denied microphone's button
// only restarts the poll.
DictationSettingsViewModel::DictationSettingsViewModel(QObject* parent)
    : DictationSettingsViewModel(Dependencies{&DictationService::shared(), &AccessibilityPermissionManager::shared(),
                                              &GlobalHotkeyManager::shared(), &MicrophoneAccess::system(),
                                              &Clock::system(), {}},
                                 parent) {}

DictationSettingsViewModel::DictationSettingsViewModel(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  // Each tick re-reads both permissions, not just the microphone, and reports whether the
  // microphone is authorised by now.
  poll_ = std::make_unique<MicrophonePoll>(*deps_.clock, this, [this] {
    refreshPermissions();
    return micPermission_ == MicrophoneAccess::Status::authorized;
  });
  connect(deps_.dictation, &DictationService::isEnabledChanged, this, &DictationSettingsViewModel::changed);
  connect(deps_.dictation, &DictationService::stateChanged, this, &DictationSettingsViewModel::changed);
  connect(deps_.accessibility, &AccessibilityPermissionManager::isGrantedChanged, this,
          &DictationSettingsViewModel::changed);
  connect(deps_.hotkey, &GlobalHotkeyManager::activeOptionsChanged, this, &DictationSettingsViewModel::changed);
  followPermissionMoments(
      this,
      [this] {
        if (isShown_) refreshPermissions();
      },
      [this] { applicationBecameActive(); });
}

// Ends the polling if the page was never hidden; the accessibility manager may be shared and live
// on.
DictationSettingsViewModel::~DictationSettingsViewModel() {
  if (isShown_) pageHidden();
}

bool DictationSettingsViewModel::isEnabled() const { return deps_.dictation->isEnabled(); }

void DictationSettingsViewModel::setIsEnabled(bool on) {
  // Equal values are not passed on, so a toggle writing back what it has just read does not switch
  // the service again.
  if (on != deps_.dictation->isEnabled()) deps_.dictation->setIsEnabled(on);
}

bool DictationSettingsViewModel::accessibilityGranted() const { return deps_.accessibility->isGranted(); }

QString DictationSettingsViewModel::unavailableReason() const { return deps_.accessibility->unavailableReason(); }

DictationSettingsViewModel::MicRow DictationSettingsViewModel::micRow() const {
  switch (micPermission_) {
    case MicrophoneAccess::Status::authorized: return MicRow::Granted;
    case MicrophoneAccess::Status::notDetermined: return MicRow::Request;
    case MicrophoneAccess::Status::restricted:
    // Both refusals lead to the system settings, while a status never determined can still be
    // asked for directly.
    case MicrophoneAccess::Status::denied: return MicRow::OpenSettings;
  }
  return MicRow::Unknown;
}

QVariantList DictationSettingsViewModel::hotkeyOptions() const {
  QVariantList out;
  const auto active = deps_.hotkey->activeOptions();
  // The rows keep the order of allCases(), and setOptionActive() takes its index in that same
  // order; sorting or filtering here would make a toggle switch the wrong key.
  for (const HotkeyOption option : hotkeyoption::allCases())
    out.append(QVariantMap{{QStringLiteral("label"), toggleLabel(option)},
                           {QStringLiteral("active"), active.contains(option)}});
  return out;
}

DictationSettingsViewModel::StatusKind DictationSettingsViewModel::status() const {
  switch (deps_.dictation->stateKind()) {
    case DictationService::StateKind::idle: return StatusKind::Ready;
    case DictationService::StateKind::recording: return StatusKind::Recording;
    case DictationService::StateKind::transcribing: return StatusKind::Transcribing;
    case DictationService::StateKind::error: return StatusKind::Failed;
  }
  return StatusKind::Ready;
}

QString DictationSettingsViewModel::statusText() const {
  switch (status()) {
    case StatusKind::Ready: return QStringLiteral("Готов");
    case StatusKind::Recording: return QStringLiteral("Запись...");
    case StatusKind::Transcribing: return QStringLiteral("Распознавание...");
    // A failure shows the service's own message instead of a fixed text.
    case StatusKind::Failed: return deps_.dictation->stateMessage();
  }
  return {};
}

QString DictationSettingsViewModel::statusSymbol() const {
  switch (status()) {
    case StatusKind::Ready: return QStringLiteral("checkmark.circle");
    case StatusKind::Recording: return QStringLiteral("mic.fill");
    case StatusKind::Transcribing: return QStringLiteral("waveform");
    case StatusKind::Failed: return QStringLiteral("exclamationmark.triangle");
  }
  return {};
}

void DictationSettingsViewModel::refreshPermissions() {
  // Read before the grant is assigned, since the grant's announcement is forwarded as changed()
  // and listeners then read micRow(). The emit at the end covers a change of the microphone alone.
  micPermission_ = deps_.microphone->status();
  deps_.accessibility->setIsGranted(deps_.accessibility->isProcessTrusted());
  Q_EMIT changed();
}

void DictationSettingsViewModel::pageShown() {
  // Set first, so the destructor and the activation handler already treat the page as live while
  // the pollers start.
  isShown_ = true;
  refreshPermissions();
  deps_.accessibility->startPolling();
  startMicPolling();
}

void DictationSettingsViewModel::pageHidden() {
  isShown_ = false;
  // Both pollers started by pageShown() are stopped here; a new poller must be added to both
  // methods.
  poll_->cancel();
  deps_.accessibility->stopPolling();
}

void DictationSettingsViewModel::applicationBecameActive() {
  if (!isShown_) return;
  // Only the microphone poll is restarted; the accessibility poll has been started by pageShown().
  refreshPermissions();
  startMicPolling();
}

void DictationSettingsViewModel::startMicPolling() { poll_->start(true); }

void DictationSettingsViewModel::requestAccessibility() {
  deps_.accessibility->requestPermission();
  // The grant is announced at once (the dictation service starts its hot key
  // on it); the poll notices a session that becomes able later.
  deps_.accessibility->startPolling();
}

void DictationSettingsViewModel::microphoneAction() {
  // The choice rests on the last status read, the same one the row displays, so the button does
  // what its row offers.
  switch (micRow()) {
    case MicRow::Request:
      requestMicrophone();
      return;
    case MicRow::OpenSettings:
      if (deps_.openMicrophoneSettings) deps_.openMicrophoneSettings();
      // The user answers in another window, so the poll is what notices the switch being turned
      // on.
      startMicPolling();
      return;
    case MicRow::Granted:
    case MicRow::Unknown:
      return;
  }
}

QCoro::Task<void> DictationSettingsViewModel::requestMicrophone() {
  // The page's model can be destroyed while the system's question is open; the pointer is then
  // null and the coroutine leaves without touching members.
  QPointer<DictationSettingsViewModel> self(this);
  bool granted = false;
  try {
    granted = co_await deps_.microphone->request();
  } catch (...) {
    granted = false;
  }
  if (!self) co_return;
  // A refusal and an exception both count as denied, which turns the row from Request to
  // OpenSettings. The next refreshPermissions() replaces this with the status the system reports.
  micPermission_ = granted ? MicrophoneAccess::Status::authorized : MicrophoneAccess::Status::denied;
  Q_EMIT changed();
}

void DictationSettingsViewModel::setOptionActive(int index, bool on) {
  const auto all = hotkeyoption::allCases();
  // An index outside the list is ignored, with no signal.
  if (index < 0 || index >= all.size()) return;
  const HotkeyOption option = all.at(index);
  QList<HotkeyOption> options = deps_.hotkey->activeOptions();
  if (on) {
    // An option already active is not appended again, so the list gains no duplicate.
    if (!options.contains(option)) {
      options.append(option);
      deps_.hotkey->setActiveOptions(options);
    }
  } else if (options.size() >= 2) {
    // At least one key must stay active: with two, one may go; with a single one, this branch is
    // skipped and the set is unchanged.
    options.removeAll(option);
    deps_.hotkey->setActiveOptions(options);
  }
  // A refused switch-off: the toggle reads the unchanged set again.
  Q_EMIT changed();
  // The hot key is restarted after the set is stored, so it starts with the new options. While
  // dictation is off, only the choice is saved and the hot key is left alone.
  if (deps_.dictation->isEnabled()) {
    deps_.hotkey->stop();
    // The watcher runs only with the user's grant, as the service starts it.
    if (deps_.accessibility->isProcessTrusted()) deps_.hotkey->start();
  }
}

}  // namespace zorva
