#include "dictation/AudioRecorderManager.h"

#include "dictation/WavFile.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/SerialWorker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace zorva {

// The file of one recording; touched only on the disk worker.
struct AudioRecorderManager::Writer {
  QString path;
  std::unique_ptr<QFile> file;
  quint32 dataBytes = 0;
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
      disk_(std::make_unique<SerialWorker>(QStringLiteral("DictationRecorder"))) {}

AudioRecorderManager::~AudioRecorderManager() {
  stopRecording();
  disk_.reset();  // finishes the file
}

void AudioRecorderManager::setError(std::optional<QString> message) {
  errorMessage_ = std::move(message);
  Q_EMIT errorMessageChanged();
}

void AudioRecorderManager::startRecording() {
  setError(std::nullopt);
  hasSamples_ = false;
  const QString name = QStringLiteral("voice_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                       QStringLiteral(".wav");
  const QString path = QDir(folder_).filePath(name);
  tempFile_ = path;

  auto input = makeInput_ ? makeInput_() : nullptr;
  QString reason;
  if (!input || !input->start(&reason)) {
    setError(reason.isEmpty() ? QStringLiteral("Не удалось начать запись")
                              : QStringLiteral("Не удалось начать запись: ") + reason);
    return;
  }
  input_ = std::move(input);
  connect(input_.get(), &AudioInput::samplesReady, this, &AudioRecorderManager::onSamples);
  // Queued: the input reports from inside its own device's signal, and the
  // stop below deletes both.
  const quint64 recording = ++recordings_;
  connect(input_.get(), &AudioInput::failed, this, [this, recording](const QString& why) {
    if (recording != recordings_ || !isRecording_) return;
    logLine(QStringLiteral("⚠️ [Recorder] Input ended mid-recording"));
    stopRecording();
    setError(QStringLiteral("Запись остановлена: ") + why);
    Q_EMIT endedByItself(EndReason::inputFailed);
  }, Qt::QueuedConnection);

  auto writer = std::make_shared<Writer>();
  writer->path = path;
  writer_ = writer;
  const QString folder = folder_;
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

void AudioRecorderManager::onSamples(const QByteArray& pcm) {
  if (!isRecording_ || pcm.isEmpty()) return;
  meterSamples_.append(pcm);
  auto writer = writer_;
  disk_->start([writer, pcm] {
    if (!writer->file) return;
    writer->file->write(pcm);
    writer->dataBytes += quint32(pcm.size());
  });
  if (!hasSamples_) {
    hasSamples_ = true;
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
  if (input_) {
    input_->stop();  // hands over what it still held
    input_->disconnect(this);
    input_.reset();
  }
  if (auto writer = std::exchange(writer_, nullptr)) {
    disk_->start([writer] {
      if (!writer->file) return;
      writer->file->seek(0);
      writer->file->write(wav::header(writer->dataBytes));
      writer->file->close();
      writer->file.reset();
    });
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

QCoro::Task<void> AudioRecorderManager::writesDone() { co_await disk_->idle(); }

bool AudioRecorderManager::finishWrites(int timeoutMs) { return disk_->drain(timeoutMs); }

void AudioRecorderManager::removeStaleRecordings() {
  const QString folder = folder_;
  disk_->start([folder] {
    const QDir dir(folder);
    const auto names = dir.entryList({QStringLiteral("voice_*.wav")}, QDir::Files);
    for (const QString& name : names) QFile::remove(dir.filePath(name));
  });
}

}  // namespace zorva
