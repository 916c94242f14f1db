#pragma once

#include "dictation/DictationOverlay.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWindow;

namespace zorva {

class AudioRecorderManager;
class UserDefaults;

// What the floating dictation overlay draws, and the panel's size and place
// for each display state. The dictation service drives it through
// DictationOverlay; its buttons announce, and the app connects them to the
// service.
class DictationOverlayViewModel : public QObject, public DictationOverlay {
  Q_OBJECT
  Q_PROPERTY(Kind displayKind READ displayKind NOTIFY displayStateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY displayStateChanged)
  // Why the recording ended by itself, shown while it is recognised.
  Q_PROPERTY(QString notice READ notice NOTIFY displayStateChanged)
  // The error card offers "Повторить" only with a recording to send again.
  Q_PROPERTY(bool canRetry READ canRetry NOTIFY displayStateChanged)
  Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
  Q_PROPERTY(int panelWidth READ panelWidth NOTIFY displayStateChanged)
  Q_PROPERTY(int panelHeight READ panelHeight NOTIFY displayStateChanged)
  Q_PROPERTY(QList<double> levels READ levels NOTIFY levelsChanged)
 public:
  // In the order of OverlayDisplayState::Kind; capitalised for QML.
  enum class Kind { Recording, Transcribing, SlowTranscription, Error };
  Q_ENUM(Kind)
  static constexpr int barCount = 16;

  // `defaults` keeps the slow-recognition card's "Не показывать" (none: not kept).
  explicit DictationOverlayViewModel(AudioRecorderManager* recorder, UserDefaults* defaults = nullptr,
                                     QObject* parent = nullptr);

  void show(const OverlayDisplayState& state) override;
  void updateState(const OverlayDisplayState& state) override;
  void hide() override;

  const OverlayDisplayState& displayState() const { return state_; }
  Kind displayKind() const { return static_cast<Kind>(state_.kind); }
  QString errorMessage() const { return state_.kind == OverlayDisplayState::Kind::error ? state_.message : QString(); }
  QString notice() const { return state_.kind == OverlayDisplayState::Kind::transcribing ? state_.message : QString(); }
  bool canRetry() const { return state_.kind == OverlayDisplayState::Kind::error && state_.canRetry; }
  bool isVisible() const { return isVisible_; }
  static QSize panelSize(OverlayDisplayState::Kind kind);
  // A notice widens the recognition pill to hold its line.
  static QSize panelSize(const OverlayDisplayState& state);
  int panelWidth() const { return panelSize(state_).width(); }
  int panelHeight() const { return panelSize(state_).height(); }
  // The window is shown over other applications' windows, also while the app
  // is not in front (the user dictates into another program).
  Q_INVOKABLE static void keepAboveOtherApplications(QWindow* window);
  // The newest 16 levels, zeros in front when there are fewer.
  QList<double> levels() const;
  static QList<double> newestLevels(const QList<double>& history);
  // A meter bar's height for a level from 0 to 1: 22 at full, never under 3.
  Q_INVOKABLE static double barHeight(double level);

  // Bottom centre of the screen's usable area, 8 px above its edge.
  Q_INVOKABLE static QPoint panelOrigin(const QRect& available, int width, int height);

  Q_INVOKABLE void stop() { Q_EMIT stopRequested(); }
  Q_INVOKABLE void cancel() { Q_EMIT cancelRequested(); }
  Q_INVOKABLE void retry() { Q_EMIT retryRequested(); }
  Q_INVOKABLE void dismiss() { Q_EMIT dismissRequested(); }
  // The slow-recognition card closed: back to the plain pill.
  Q_INVOKABLE void closeSlowNotice();
  // "Не показывать": the slow card is not shown again, and closes now.
  Q_INVOKABLE void neverShowSlowNotice();

 Q_SIGNALS:
  void displayStateChanged();
  void isVisibleChanged();
  void levelsChanged();
  // Asks the window to come forward (without taking the focus).
  void raiseRequested();
  void stopRequested();
  void cancelRequested();
  void retryRequested();
  void dismissRequested();

 private:
  void setDisplayState(const OverlayDisplayState& state);

  QPointer<AudioRecorderManager> recorder_;
  UserDefaults* defaults_ = nullptr;
  OverlayDisplayState state_;
  bool isVisible_ = false;
};

}  // namespace zorva
