#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class AccessibilityPermissionManager;
class AudioRecorderManager;
class DictationOverlay;
class GlobalHotkeyManager;
class MicrophoneAccess;
class TextInjector;
class UserDefaults;
struct OverlayDisplayState;

// The one controller of dictation: reacts to the hot key, checks the
// permissions, drives the recorder, has the recording transcribed, pastes
// the text into the window in front and drives the overlay. A recording
// stays on disk until its text is pasted, so a failed transcription can be
// sent again; a text that reached no window is pasted again on a retry, and
// its recording outlives the app's end and is offered at the next start.
class DictationService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
  Q_PROPERTY(StateKind stateKind READ stateKind NOTIFY stateChanged)
  Q_PROPERTY(QString stateMessage READ stateMessage NOTIFY stateChanged)
 public:
  static inline const QString enabledKey = QStringLiteral("dictationEnabled");
  static inline const QString hideSlowWarningKey = QStringLiteral("dictationHideSlowWarning");

  enum class StateKind { idle, recording, transcribing, error };
  Q_ENUM(StateKind)
  struct State {
    StateKind kind = StateKind::idle;
    QString message;  // the error's short text
    bool operator==(const State&) const = default;
  };

  using Transcribe = std::function<QCoro::Task<QString>(QString path)>;
  struct Dependencies {
    UserDefaults* defaults = nullptr;
    Clock* clock = nullptr;
    AudioRecorderManager* recorder = nullptr;
    GlobalHotkeyManager* hotkey = nullptr;
    AccessibilityPermissionManager* accessibility = nullptr;
    MicrophoneAccess* microphone = nullptr;
    Transcribe transcribe;
    TextInjector* injector = nullptr;
    DictationOverlay* overlay = nullptr;  // none: nothing is shown
  };

  static DictationService& shared();
  explicit DictationService(Dependencies deps, QObject* parent = nullptr);
  // The app's own parts around the given settings store.
  explicit DictationService(UserDefaults& defaults, QObject* parent = nullptr);

  // The overlay comes with the views, after the service exists.
  void setOverlay(DictationOverlay* overlay) { deps_.overlay = overlay; }

  const State& state() const { return state_; }
  StateKind stateKind() const { return state_.kind; }
  QString stateMessage() const { return state_.message; }
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool enabled);
  std::optional<QString> lastAudioPath() const { return lastAudio_; }
  double slowThreshold = 5.0;
  // The recording pill waits for the first samples, so it never says
  // "recording" while the words are not yet heard; with none by this time it
  // shows anyway, so the user can see and stop a recording that stays silent.
  static constexpr std::chrono::milliseconds pillWaitForSound{1000};
  // A recording that has heard nothing by then ends with a card: the
  // microphone gives no sound, or the sound system does not answer (its
  // start may never return).
  static constexpr std::chrono::milliseconds noSoundTimeout{3000};

  void setup();
  int observerCount() const { return observing_ ? 1 : 0; }

  QCoro::Task<void> startDictation();
  QCoro::Task<void> stopDictation();
  QCoro::Task<void> retryTranscription();
  Q_INVOKABLE void cancelDictation();
  // At quit: the recording and any kept for a retry are deleted, and their
  // files are finished on disk before the process ends; only a recording
  // whose text reached no window is kept for the next start.
  void prepareForQuit();
  Q_INVOKABLE void dismissError();
  // For the overlay's buttons: the same, started and not awaited.
  Q_INVOKABLE void requestStop();
  Q_INVOKABLE void requestRetry();

 Q_SIGNALS:
  void isEnabledChanged();
  void stateChanged();

 private:
  void setState(State state);
  void setRecordingFlags(bool recording);
  void startHotkey();
  void cleanupLastAudio();
  void startSlowTranscriptionTimer();
  void cancelSlowTranscriptionTimer();
  void scheduleHideOverlay(double seconds);
  QCoro::Task<void> performTranscription(QString path);
  // Ends the recording and sends it; `notice` says why when the user did not
  // ask for the end.
  QCoro::Task<void> finishRecording(QString notice);
  void onRecordingEndedByItself(bool timeLimit);
  void onDoubleTap();
  void onSingleTap();
  void showOverlay(const OverlayDisplayState& state);
  void updateOverlay(const OverlayDisplayState& state);
  void hideOverlay();
  // Shows `state` in place of the recording pill that waits for sound, or
  // changes the overlay that already shows.
  void showOrUpdateOverlay(const OverlayDisplayState& state);
  void showRecordingPill();
  void dropPendingPill();
  void onRecorderStartFailed();
  void cancelNoSoundTimer();
  void onNoSound();
  // Pastes a recognised text; one that reaches no window stays for a retry.
  QCoro::Task<void> deliver(QString text);
  // Shows the recording an earlier run kept, with its retry.
  QCoro::Task<void> offerKeptRecording();
  void forgetUndelivered();

  Dependencies deps_;
  State state_;
  bool isEnabled_ = true;
  bool observing_ = false;
  std::optional<QString> lastAudio_;
  // The text of lastAudio_ that a paste did not deliver, pasted again by a
  // retry instead of a new upload.
  std::optional<QString> unpastedText_;
  // Whether lastAudio_'s words never reached a window: kept at quit.
  bool undelivered_ = false;
  std::optional<Clock::TimerId> noSoundTimer_;
  std::optional<Clock::TimerId> slowTimer_;
  bool pillPending_ = false;  // recording, the pill not shown yet
  std::optional<Clock::TimerId> pillTimer_;
  // Counts the dictations that were cancelled, so a reply that arrives after
  // a cancel is dropped rather than pasted.
  quint64 cancels_ = 0;
};

}  // namespace zorva
