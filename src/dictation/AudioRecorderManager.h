#pragma once

#include "platform/AudioInput.h"
#include "platform/Clock.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class SerialWorker;

// The dictation recorder: the default microphone into a WAV file (16 kHz,
// mono, 16-bit) in a private folder, a rolling history of input levels (20 a
// second, the newest 50) and an automatic stop after 120 s. The sound input
// is started, read and stopped on a capture thread of its own, since a sound
// server can keep a start waiting for long or for ever; the window only hears
// that it started, failed or stopped. The file is written on a disk worker;
// writesDone() tells when the last recording is whole on disk. A recording that ends by itself (the time limit, the sound
// input gone) says so through endedByItself, so the words already recorded
// are not left waiting for a stop that may never come.
class AudioRecorderManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
  Q_PROPERTY(QList<double> audioLevels READ audioLevels NOTIFY audioLevelsChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
 public:
  static constexpr int maxLevels = 50;
  static constexpr double maxRecordingDuration = 120.0;

  enum class EndReason { timeLimit, inputFailed };
  Q_ENUM(EndReason)

  static AudioRecorderManager& shared();
  AudioRecorderManager(Clock& clock, AudioInputFactory makeInput, QString folder, QObject* parent = nullptr);
  ~AudioRecorderManager() override;

  // The folder of the app's recordings (owner-only).
  static QString defaultFolder();

  bool isRecording() const { return isRecording_; }
  QList<double> audioLevels() const { return audioLevels_; }
  double recordingDuration() const { return recordingDuration_; }
  QString errorMessage() const { return errorMessage_.value_or(QString()); }
  bool hasError() const { return errorMessage_.has_value(); }
  // How many capture threads were left stuck in the sound backend.
  int capturesLeftBehind() const { return capturesLeftBehind_; }
  // Whether the current recording has received any sound yet: a sound
  // server takes a while to deliver the first samples after the start, and
  // what is said before then is not recorded.
  bool hasSamples() const { return hasSamples_; }
  std::optional<QString> currentFile() const { return tempFile_; }

  // Starts a recording into a new file. isRecording is true at once; the
  // input starts on the capture thread, and a start that fails later shows
  // in errorMessage, sets isRecording false and says startFailed.
  void startRecording();
  // Stops; the file stays on disk and stays current. Safe when stopped.
  std::optional<QString> stopRecording();
  // Stops and deletes the current file.
  void cancelRecording();
  // Deletes a recording on the disk worker, after the writes before it.
  void deleteRecording(const QString& path);
  // Ends when every write asked for so far has reached the disk, after the
  // capture thread has confirmed each stop (so the input's last samples are
  // in the file).
  QCoro::Task<void> writesDone();
  // Blocks until the capture thread and every queued write and deletion have
  // finished, for at most `timeoutMs` each: for the end of the process only.
  // A capture thread still stuck is left behind (and logged), never waited.
  bool finishWrites(int timeoutMs);
  // Deletes recordings left by an earlier run (in the background); those
  // kept for the next run stay.
  void removeStaleRecordings();
  // Keeps the recording at `path` past the end of the process, for the next
  // run to offer again (in the background, after the writes before it).
  void keepForNextRun(const QString& path);
  // The recording an earlier run kept, taken: it is a recording like any
  // other from now on. Only the newest is offered; older ones are deleted.
  QCoro::Task<std::optional<QString>> takeKeptRecording();

 Q_SIGNALS:
  void isRecordingChanged();
  void audioLevelsChanged();
  void recordingDurationChanged();
  void errorMessageChanged();
  // The current recording's input started on the capture thread.
  void started();
  // The current recording's input could not start; errorMessage says why.
  void startFailed();
  // The current recording's first samples arrived.
  void samplesArrived();
  // A stop was carried out on the capture thread.
  void stopConfirmed();
  // The recording stopped without a stop or cancel; its file is finished
  // and stays current.
  void endedByItself(zorva::AudioRecorderManager::EndReason reason);

 private:
  struct Writer;
  struct Capture;
  struct Link;
  // Writes the final header and closes; on the disk worker, after the samples.
  static void finishFile(SerialWorker& disk, const std::shared_ptr<Writer>& writer);
  void sampleAudioLevel();
  void durationTick();
  void scheduleMeter();
  void scheduleDuration();
  void onSamples(quint64 recording, const QByteArray& pcm);
  void onStartFailed(quint64 recording, const QString& reason);
  void setError(std::optional<QString> message);
  void abandonCapture(const char* why);

  Clock& clock_;
  AudioInputFactory makeInput_;
  QString folder_;
  std::shared_ptr<SerialWorker> disk_;
  std::unique_ptr<SerialWorker> capture_;
  std::shared_ptr<Link> link_;          // how the capture thread reaches this object
  std::shared_ptr<Capture> current_;  // the running recording's input
  std::shared_ptr<Capture> stuck_;       // stopped while its start had not returned
  quint64 stopsAsked_ = 0;      // stops handed to the capture thread
  quint64 stopsConfirmed_ = 0;  // ... and carried out there
  bool isRecording_ = false;
  bool hasSamples_ = false;
  QList<double> audioLevels_;
  double recordingDuration_ = 0;
  std::optional<QString> errorMessage_;
  std::optional<QString> tempFile_;
  std::optional<Clock::TimerId> meterTimer_;
  std::optional<Clock::TimerId> durationTimer_;
  QByteArray meterSamples_;  // what came in since the last level reading
  float lastPower_ = -160.0f;
  quint64 recordings_ = 0;  // counts starts, so a late report of an old input is dropped
  int capturesLeftBehind_ = 0;
};

}  // namespace zorva
