#pragma once

#include <QString>

namespace zorva {

// What the dictation overlay shows.
struct OverlayDisplayState {
  enum class Kind { recording, transcribing, slowTranscription, error };
  Kind kind = Kind::recording;
  // The error's text; while transcribing, why the recording ended by itself
  // (empty after an ordinary stop).
  QString message;
  // Whether an error has a kept recording to send again.
  bool canRetry = true;

  static OverlayDisplayState recording() { return {Kind::recording, {}}; }
  static OverlayDisplayState transcribing(const QString& notice = {}) { return {Kind::transcribing, notice}; }
  static OverlayDisplayState slowTranscription() { return {Kind::slowTranscription, {}}; }
  static OverlayDisplayState error(const QString& message, bool canRetry = true) {
    return {Kind::error, message, canRetry};
  }
  bool operator==(const OverlayDisplayState&) const = default;
};

// The floating overlay as the dictation service drives it.
class DictationOverlay {
 public:
  virtual ~DictationOverlay() = default;
  // Shows `state`, bringing the overlay on screen without taking the focus.
  virtual void show(const OverlayDisplayState& state) = 0;
  // Changes what is shown; a hidden overlay stays hidden.
  virtual void updateState(const OverlayDisplayState& state) = 0;
  virtual void hide() = 0;
};

}  // namespace zorva
