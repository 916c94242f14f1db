#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

// What the agent's audio player plays one file through. Loading is
// asynchronous: `loaded` with the duration, or `failed` with why.
class AudioPlaybackBackend : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual void load(const QString& path) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void seek(double seconds) = 0;
  virtual double position() const = 0;
  // Playing from a play() until a pause(), a stop() or the end of the file.
  virtual bool isPlaying() const = 0;

 Q_SIGNALS:
  void loaded(double durationSeconds);
  void failed(const QString& error);
};

// The inline player of one audio file the agent wrote: play and pause, a
// progress bar polled ten times a second while playing (and only then),
// seeking by a click on the bar, elapsed and total time, and a copy into
// the Downloads folder. Every player is on its own: two can sound at once.
class AgentAudioPlayer : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
  Q_PROPERTY(bool fileExists READ fileExists NOTIFY fileStateChanged)
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
  Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
  Q_PROPERTY(double duration READ duration NOTIFY stateChanged)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY stateChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY stateChanged)
  Q_PROPERTY(bool showSaved READ showSaved NOTIFY showSavedChanged)
  // Why the last save wrote nothing, in Russian, until the next save; empty otherwise.
  Q_PROPERTY(QString saveError READ saveError NOTIFY saveErrorChanged)
 public:
  static constexpr std::chrono::milliseconds tickInterval{100};
  static constexpr std::chrono::milliseconds savedMarkTime{2000};

  struct Options {
    Clock* clock = nullptr;
    // Where "save" copies to; the Downloads folder (else the temporary one) when empty.
    QString downloadsFolder;
  };

  AgentAudioPlayer(std::unique_ptr<AudioPlaybackBackend> backend, Options options, QObject* parent = nullptr);
  ~AgentAudioPlayer() override;

  const QString& filePath() const { return filePath_; }
  void setFilePath(const QString& path);
  bool fileExists() const;
  bool isPlaying() const { return isPlaying_; }
  double progress() const { return progress_; }
  double duration() const { return duration_; }
  QString elapsedText() const;
  QString totalText() const;
  bool showSaved() const { return showSaved_; }
  const QString& saveError() const { return saveError_; }
  bool hasPlayer() const { return hasPlayer_; }

  // The view came on screen: a fresh player at the start of the file.
  Q_INVOKABLE void appear();
  // The view left the screen: the poller and the sound stop.
  Q_INVOKABLE void disappear();
  Q_INVOKABLE void togglePlayback();
  Q_INVOKABLE void seek(double fraction);
  Q_INVOKABLE void saveToDownloads();

  // Copies `source` into `folder` under the source's own name (as a name
  // from outside: no hidden or broken file) and gives the path. A different
  // file of that name stays: the copy takes the next free one, "name (1).ext";
  // an earlier copy of the same bytes is replaced once the new copy is whole;
  // the source itself, saved again, is left as it is. Throws FileError.
  // Blocking.
  static QString copyInto(const QString& source, const QString& folder);
  static QString downloadsFolder();

 Q_SIGNALS:
  void filePathChanged();
  // Whether the file is there may have changed (looked at again on appearing).
  void fileStateChanged();
  void stateChanged();
  void showSavedChanged();
  void saveErrorChanged();
  // A save finished (for tests and the view's feedback).
  void saveFinished(bool ok);

 private:
  void preparePlayer();
  void tick();
  void scheduleTick();
  void stopTicking();
  QCoro::Task<void> save();
  void setShowSaved(bool on);
  void setSaveError(const QString& text);

  std::unique_ptr<AudioPlaybackBackend> backend_;
  Options options_;
  Clock& clock_;
  QString filePath_;
  bool hasPlayer_ = false;
  bool loading_ = false;
  bool isPlaying_ = false;
  double progress_ = 0;
  double duration_ = 0;
  bool showSaved_ = false;
  QString saveError_;
  std::optional<Clock::TimerId> tick_;
  quint64 savedMarks_ = 0;
};

}  // namespace zorva
