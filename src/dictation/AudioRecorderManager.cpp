#include "dictation/AudioRecorderManager.h"

#include "dictation/WavFile.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/SerialWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRecursiveMutex>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>

#include <qcoro/qcorosignal.h>

namespace zorva {

namespace {
// A recording's file name; one kept for the next run has "kept_" in place of "voice_".
const QString recordingPrefix = QStringLiteral("voice_");
const QString keptPrefix = QStringLiteral("kept_");
}  // namespace

// The file of one recording; touched only on the disk worker.
struct AudioRecorderManager::Writer {
  QString path;
  std::unique_ptr<QFile> file;
  quint32 dataBytes = 0;
};

// How the capture thread reaches the recorder. Cleared when the recorder
// goes, so a capture thread left behind cannot call into it.
struct AudioRecorderManager::Link {
  QRecursiveMutex mutex;
  AudioRecorderManager* owner = nullptr;

  // Runs `f` on the recorder's thread: at once when already there (an input
  // played on the window's thread), else queued.
  template <class F>
  void tell(F f, Qt::ConnectionType type = Qt::AutoConnection) {
    QMutexLocker lock(&mutex);
    if (!owner) return;
    AudioRecorderManager* recorder = owner;
    QMetaObject::invokeMethod(recorder, [recorder, f = std::move(f)]() mutable { f(recorder); }, type);
  }
};

// One recording's input, shared by the window's thread and the capture
// thread. The input itself is touched only on the capture thread.
struct AudioRecorderManager::Capture {
  quint64 recording = 0;
  std::shared_ptr<Writer> writer;
  std::shared_ptr<SerialWorker> disk;
  std::shared_ptr<Link> link;
  std::unique_ptr<AudioInput> input;
  QMutex mutex;  // guards the two below
  bool startReturned = false;
  bool stopped = false;
  // Stopped before its start returned: the file was finished without it, and
  // what it hears later belongs to no recording.
  std::atomic<bool> dropped{false};
};

AudioRecorderManager& AudioRecorderManager::shared() {
  static auto* recorder = new AudioRecorderManager(Clock::system(), makeSystemAudioInput, defaultFolder());
  return *recorder;
}

QString AudioRecorderManager::defaultFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("dictation"));
}

AudioRecorderManager::AudioRecorderManager(Clock& clock, AudioInputFactory makeInput, QString folder, QObject* parent)
    : QObject(parent),
      clock_(clock),
      makeInput_(std::move(makeInput)),
      folder_(std::move(folder)),
      disk_(std::make_shared<SerialWorker>(QStringLiteral("DictationRecorder"))),
      capture_(std::make_unique<SerialWorker>(QStringLiteral("DictationCapture"))),
      link_(std::make_shared<Link>()) {
  link_->owner = this;
}

AudioRecorderManager::~AudioRecorderManager() {
  stopRecording();
  {
    QMutexLocker lock(&link_->mutex);
    link_->owner = nullptr;
  }
  finishWrites(2000);
  capture_.reset();
  disk_.reset();  // finishes the file
}

void AudioRecorderManager::setError(std::optional<QString> message) {
  errorMessage_ = std::move(message);
  Q_EMIT errorMessageChanged();
}

void AudioRecorderManager::abandonCapture(const char* why) {
  logLine(QStringLiteral("⚠️ [Recorder] Capture thread left behind: ") + QString::fromLatin1(why));
  // Its thread is blocked inside the sound backend; waiting for it could
  // last for ever, and deleting a running thread is fatal. It is let go.
  (void)capture_.release();
  ++capturesLeftBehind_;
  capture_ = std::make_unique<SerialWorker>(QStringLiteral("DictationCapture"));
  if (stopsConfirmed_ != stopsAsked_) {
    stopsConfirmed_ = stopsAsked_;
    Q_EMIT stopConfirmed();
  }
}

void AudioRecorderManager::startRecording() {
  setError(std::nullopt);
  hasSamples_ = false;
  const QString name = recordingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                       QStringLiteral(".wav");
  const QString path = QDir(folder_).filePath(name);
  tempFile_ = path;

  auto input = makeInput_ ? makeInput_() : nullptr;
  if (!input) {
    setError(QStringLiteral("Не удалось начать запись"));
    return;
  }
  if (auto stuck = std::exchange(stuck_, nullptr)) {
    QMutexLocker lock(&stuck->mutex);
    // A start still waiting would hold this one up behind it.
    if (!stuck->startReturned) abandonCapture("an earlier start of the sound input has not returned");
  }
  const quint64 recording = ++recordings_;

  auto writer = std::make_shared<Writer>();
  writer->path = path;
  const QString folder = folder_;
  // Queued before the input starts, so it runs before any sample's write.
  disk_->start([writer, folder] {
    try {
      ensurePrivateDirectory(folder);
    } catch (const FileError&) {
      return;  // the open below fails too; the recording then has no file
    }
    writer->file = std::make_unique<QFile>(writer->path);
    if (!writer->file->open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnlyFile)) {
      writer->file.reset();
      return;
    }
    writer->file->write(wav::header(0));
  });

  auto capture = std::make_shared<Capture>();
  capture->recording = recording;
  capture->writer = writer;
  capture->disk = disk_;
  capture->link = link_;
  input->moveToThread(capture_->thread());
  AudioInput* source = input.get();
  Capture* shared = capture.get();  // outlives the input, which it owns
  // The samples go to the disk from the thread that read them; the window
  // gets them for the level meter only.
  connect(source, &AudioInput::samplesReady, source, [shared](const QByteArray& pcm) {
    if (shared->dropped || pcm.isEmpty()) return;
    shared->disk->start([writer = shared->writer, pcm] {
      if (!writer->file) return;
      writer->file->write(pcm);
      writer->dataBytes += quint32(pcm.size());
    });
    shared->link->tell([recording = shared->recording, pcm](AudioRecorderManager* recorder) {
      recorder->onSamples(recording, pcm);
    });
  }, Qt::DirectConnection);
  // Queued even on the same thread: the input reports from inside its own
  // device's signal, and the stop deletes both.
  connect(source, &AudioInput::failed, source, [shared](const QString& why) {
    if (shared->dropped) return;
    shared->link->tell([recording = shared->recording, why](AudioRecorderManager* recorder) {
      if (recording != recorder->recordings_ || !recorder->isRecording_) return;
      logLine(QStringLiteral("⚠️ [Recorder] Input ended mid-recording"));
      recorder->stopRecording();
      recorder->setError(QStringLiteral("Запись остановлена: ") + why);
      Q_EMIT recorder->endedByItself(EndReason::inputFailed);
    }, Qt::QueuedConnection);
  }, Qt::DirectConnection);
  capture->input = std::move(input);
  current_ = capture;
  capture_->start([capture] {
    QString reason;
    const bool ok = capture->input->start(&reason);
    bool stopped = false;
    {
      QMutexLocker lock(&capture->mutex);
      capture->startReturned = true;
      stopped = capture->stopped;
    }
    if (stopped || !ok) {
      if (ok) capture->input->stop();
      capture->input.reset();
      if (stopped) return;  // the recording ended meanwhile, its file already finished
      capture->link->tell([recording = capture->recording, reason](AudioRecorderManager* recorder) {
        recorder->onStartFailed(recording, reason);
      });
      return;
    }
    capture->link->tell([recording = capture->recording](AudioRecorderManager* recorder) {
      if (recording == recorder->recordings_ && recorder->isRecording_) Q_EMIT recorder->started();
    });
  });

  logLine(QStringLiteral("🎤 [Recorder] Started recording to ") + name);
  isRecording_ = true;
  Q_EMIT isRecordingChanged();
  audioLevels_.clear();
  Q_EMIT audioLevelsChanged();
  recordingDuration_ = 0;
  Q_EMIT recordingDurationChanged();
  meterSamples_.clear();
  lastPower_ = -160.0f;
  scheduleMeter();
  scheduleDuration();
}

void AudioRecorderManager::onStartFailed(quint64 recording, const QString& reason) {
  if (recording != recordings_ || !isRecording_) return;
  logLine(QStringLiteral("❌ [Recorder] Sound input did not start"));
  if (meterTimer_) clock_.cancel(*meterTimer_);
  if (durationTimer_) clock_.cancel(*durationTimer_);
  meterTimer_.reset();
  durationTimer_.reset();
  if (auto capture = std::exchange(current_, nullptr)) {
    // No sound came and none will: no file is left behind.
    disk_->start([writer = capture->writer] {
      if (!writer->file) return;
      writer->file->close();
      writer->file.reset();
      QFile::remove(writer->path);
    });
  }
  isRecording_ = false;
  Q_EMIT isRecordingChanged();
  audioLevels_.clear();
  Q_EMIT audioLevelsChanged();
  setError(reason.isEmpty() ? QStringLiteral("Не удалось начать запись")
                            : QStringLiteral("Не удалось начать запись: ") + reason);
  Q_EMIT startFailed();
}

void AudioRecorderManager::onSamples(quint64 recording, const QByteArray& pcm) {
  if (recording != recordings_ || !isRecording_ || pcm.isEmpty()) return;
  meterSamples_.append(pcm);
  if (!hasSamples_) {
    hasSamples_ = true;
    logLine(QStringLiteral("🎤 [Recorder] First sound arrived"));
    Q_EMIT samplesArrived();
  }
}

void AudioRecorderManager::scheduleMeter() {
  meterTimer_ = clock_.schedule(std::chrono::milliseconds(50), this, [this] {
    meterTimer_.reset();
    sampleAudioLevel();
    if (isRecording_) scheduleMeter();
  });
}

void AudioRecorderManager::scheduleDuration() {
  durationTimer_ = clock_.schedule(std::chrono::milliseconds(1000), this, [this] {
    durationTimer_.reset();
    durationTick();
    if (isRecording_) scheduleDuration();
  });
}

void AudioRecorderManager::sampleAudioLevel() {
  if (!isRecording_) return;
  // The power of what came in since the last reading; a reading with no new
  // samples repeats the last one, as a meter holds its value.
  if (!meterSamples_.isEmpty()) {
    lastPower_ = wav::averagePower(meterSamples_);
    meterSamples_.clear();
  }
  audioLevels_.append(wav::level(lastPower_));
  if (audioLevels_.size() > maxLevels) audioLevels_.removeFirst();
  Q_EMIT audioLevelsChanged();
}

void AudioRecorderManager::durationTick() {
  recordingDuration_ += 1.0;
  Q_EMIT recordingDurationChanged();
  if (recordingDuration_ < maxRecordingDuration || !isRecording_) return;
  logLine(QStringLiteral("⏱️ [Recorder] Time limit reached, recording stopped"));
  stopRecording();
  Q_EMIT endedByItself(EndReason::timeLimit);
}

std::optional<QString> AudioRecorderManager::stopRecording() {
  if (meterTimer_) clock_.cancel(*meterTimer_);
  if (durationTimer_) clock_.cancel(*durationTimer_);
  meterTimer_.reset();
  durationTimer_.reset();
  if (auto capture = std::exchange(current_, nullptr)) {
    bool startPending = false;
    {
      QMutexLocker lock(&capture->mutex);
      capture->stopped = true;
      startPending = !capture->startReturned;
      if (startPending) capture->dropped = true;
    }
    if (startPending) {
      // Nothing was heard, and the start may never return: the file is
      // finished now, and the input is stopped unheard once it has started.
      finishFile(*disk_, capture->writer);
      stuck_ = capture;
    } else {
      ++stopsAsked_;
      capture_->start([capture] {
        if (capture->input) {
          capture->input->stop();  // hands over what it still held
          capture->input.reset();
        }
        finishFile(*capture->disk, capture->writer);
        capture->link->tell([](AudioRecorderManager* recorder) {
          ++recorder->stopsConfirmed_;
          Q_EMIT recorder->stopConfirmed();
        });
      });
    }
  }
  if (isRecording_) {
    isRecording_ = false;
    Q_EMIT isRecordingChanged();
  }
  return tempFile_;
}

void AudioRecorderManager::cancelRecording() {
  if (const auto path = stopRecording()) deleteRecording(*path);
  tempFile_.reset();
  audioLevels_.clear();
  Q_EMIT audioLevelsChanged();
  recordingDuration_ = 0;
  Q_EMIT recordingDurationChanged();
}

void AudioRecorderManager::deleteRecording(const QString& path) {
  disk_->start([path] { QFile::remove(path); });
}

QCoro::Task<void> AudioRecorderManager::writesDone() {
  // A stop's last samples and the final header reach the disk worker from
  // the capture thread, before it confirms.
  while (stopsConfirmed_ < stopsAsked_) co_await qCoro(this, &AudioRecorderManager::stopConfirmed);
  co_await disk_->idle();
}

bool AudioRecorderManager::finishWrites(int timeoutMs) {
  stuck_.reset();
  // A start or stop stuck in the sound backend is left behind, not waited.
  const bool captured = capture_->drain(timeoutMs);
  if (!captured) abandonCapture("the sound input's start or stop has not returned at quit");
  return disk_->drain(timeoutMs) && captured;
}

void AudioRecorderManager::finishFile(SerialWorker& disk, const std::shared_ptr<Writer>& writer) {
  disk.start([writer] {
    if (!writer->file) return;
    writer->file->seek(0);
    writer->file->write(wav::header(writer->dataBytes));
    writer->file->close();
    writer->file.reset();
  });
}

void AudioRecorderManager::keepForNextRun(const QString& path) {
  disk_->start([path] {
    const QFileInfo info(path);
    if (!info.fileName().startsWith(recordingPrefix)) return;  // kept already
    const QString kept = info.dir().filePath(keptPrefix + info.fileName().mid(recordingPrefix.size()));
    if (!QFile::rename(path, kept))
      logLine(u"❌ [Recorder] The recording could not be kept for the next start: %1", info.fileName());
  });
}

QCoro::Task<std::optional<QString>> AudioRecorderManager::takeKeptRecording() {
  const QString folder = folder_;
  // A named local: GCC 12 destroys a lambda built inside co_await twice.
  auto take = [folder]() -> std::optional<QString> {
    const QDir dir(folder);
    const auto kept =
        dir.entryInfoList({keptPrefix + QStringLiteral("*.wav")}, QDir::Files, QDir::Time);  // newest first
    for (qsizetype i = 1; i < kept.size(); ++i) QFile::remove(kept.at(i).filePath());
    if (kept.isEmpty()) return std::nullopt;
    return kept.first().filePath();
  };
  const std::optional<QString> kept = co_await disk_->run(std::move(take));
  co_return kept;
}

void AudioRecorderManager::removeStaleRecordings() {
  const QString folder = folder_;
  disk_->start([folder] {
    const QDir dir(folder);
    const auto names = dir.entryList({recordingPrefix + QStringLiteral("*.wav")}, QDir::Files);
    for (const QString& name : names) QFile::remove(dir.filePath(name));
  });
}

}  // namespace zorva
