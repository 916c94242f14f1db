/*
 * Holds the overlay's display state and visibility and computes the geometry and meter values
 * drawn from them. Calls from the service pass through setDisplayState(), which announces only
 * real changes; show() also makes the panel visible and asks for it to be raised. Meter levels are
 * not stored here but read from the recorder on demand.
 */
#include "dictationviewmodel/DictationOverlayViewModel.h"

#include "dictation/AudioRecorderManager.h"
#include "dictation/DictationService.h"
#include "platform/OverlayWindow.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace zorva {

DictationOverlayViewModel::DictationOverlayViewModel(AudioRecorderManager* recorder, UserDefaults* defaults,
                                                     QObject* parent)
    : QObject(parent), recorder_(recorder), defaults_(defaults) {
  if (recorder_)
    connect(recorder_, &AudioRecorderManager::audioLevelsChanged, this, &DictationOverlayViewModel::levelsChanged);
}

QSize DictationOverlayViewModel::panelSize(OverlayDisplayState::Kind kind) {
  switch (kind) {
    case OverlayDisplayState::Kind::recording:
    case OverlayDisplayState::Kind::transcribing:
      return {200, 52};
    case OverlayDisplayState::Kind::slowTranscription:
      return {320, 160};
    case OverlayDisplayState::Kind::error:
      return {320, 180};
  }
  // Reached only by a value outside the enumerators; the pill's size serves as the fallback.
  return {200, 52};
}

QSize DictationOverlayViewModel::panelSize(const OverlayDisplayState& state) {
  if (state.kind == OverlayDisplayState::Kind::transcribing && !state.message.isEmpty()) return {300, 52};
  return panelSize(state.kind);
}

void DictationOverlayViewModel::keepAboveOtherApplications(QWindow* window) {
  if (window) keepWindowAboveOtherApplications(*window);
}

QPoint DictationOverlayViewModel::panelOrigin(const QRect& available, int width, int height) {
  // A 200 x 52 panel in a 1920 x 1040 area at (0, 0) lands at x = 860 and y = 1040 - 8 - 52 = 980.
  return {available.x() + (available.width() - width) / 2, available.y() + available.height() - 8 - height};
}

QList<double> DictationOverlayViewModel::newestLevels(const QList<double>& history) {
  QList<double> out;
  out.reserve(barCount);
  // Always yields barCount values: 3 levels get 13 zeros in front, while 20 make this -4, so no
  // zeros are added and copying starts at index 4.
  const qsizetype missing = barCount - history.size();
  for (qsizetype i = 0; i < missing; ++i) out.append(0.0);
  for (qsizetype i = std::max<qsizetype>(0, history.size() - barCount); i < history.size(); ++i)
    out.append(history.at(i));
  return out;
}

// The floor takes over below a level of about 0.136; 0.1 would give 2.2 and is drawn as 3.
double DictationOverlayViewModel::barHeight(double level) { return std::max(level * 22.0, 3.0); }

QList<double> DictationOverlayViewModel::levels() const {
  return newestLevels(recorder_ ? recorder_->audioLevels() : QList<double>{});
}

void DictationOverlayViewModel::setDisplayState(const OverlayDisplayState& state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT displayStateChanged();
}

void DictationOverlayViewModel::show(const OverlayDisplayState& state) {
  // The state goes in before visibility, so whoever reacts to the panel appearing already reads
  // the right size and content. The raise request follows even if the panel was visible.
  setDisplayState(state);
  if (!isVisible_) {
    isVisible_ = true;
    Q_EMIT isVisibleChanged();
  }
  Q_EMIT raiseRequested();
}

void DictationOverlayViewModel::updateState(const OverlayDisplayState& state) { setDisplayState(state); }

void DictationOverlayViewModel::hide() {
  if (!isVisible_) return;
  isVisible_ = false;
  Q_EMIT isVisibleChanged();
}

void DictationOverlayViewModel::closeSlowNotice() {
  // Only the slow card is replaced; a recording or error state that arrived meanwhile is kept.
  if (state_.kind == OverlayDisplayState::Kind::slowTranscription) updateState(OverlayDisplayState::transcribing());
}

void DictationOverlayViewModel::neverShowSlowNotice() {
  if (defaults_) defaults_->set(DictationService::hideSlowWarningKey, true);
  closeSlowNotice();
}

}  // namespace zorva
