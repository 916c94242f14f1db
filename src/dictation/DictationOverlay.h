#pragma once

#include <QString>

namespace zorva {

// What the dictation overlay shows.
struct OverlayDisplayState {
  enum class Kind { recording, transcribing, slowTranscription, error };
  Kind kind = Kind::recording;
  QString message;  // the error's text

  static OverlayDisplayState recording() { return {Kind::recording, {}}; }
  static OverlayDisplayState transcribing() { return {Kind::transcribing, {}}; }
  static OverlayDisplayState slowTranscription() { return {Kind::slowTranscription, {}}; }
  static OverlayDisplayState error(const QString& message) { return {Kind::error, message}; }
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
