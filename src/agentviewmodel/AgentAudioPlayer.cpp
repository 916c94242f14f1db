#include "agentviewmodel/AgentAudioPlayer.h"

#include "agentviewmodel/AgentTextFormat.h"
#include "platform/Background.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorva {

AgentAudioPlayer::AgentAudioPlayer(std::unique_ptr<AudioPlaybackBackend> backend, Options options, QObject* parent)
    : QObject(parent),
      backend_(std::move(backend)),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()) {
  connect(backend_.get(), &AudioPlaybackBackend::loaded, this, [this](double seconds) {
    loading_ = false;
    hasPlayer_ = true;
    duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    Q_EMIT stateChanged();
  });
  connect(backend_.get(), &AudioPlaybackBackend::failed, this, [this](const QString& error) {
    loading_ = false;
    hasPlayer_ = false;
    logLine(u"[AgentAudioPlayer] Failed to load: %1", error);
  });
}

AgentAudioPlayer::~AgentAudioPlayer() { stopTicking(); }

void AgentAudioPlayer::setFilePath(const QString& path) {
  if (filePath_ == path) return;
  filePath_ = path;
  Q_EMIT filePathChanged();
  Q_EMIT fileStateChanged();
}

bool AgentAudioPlayer::fileExists() const { return !filePath_.isEmpty() && QFileInfo(filePath_).isFile(); }

QString AgentAudioPlayer::elapsedText() const { return agentformat::clockText(progress_ * duration_); }
QString AgentAudioPlayer::totalText() const { return agentformat::clockText(duration_); }

void AgentAudioPlayer::appear() {
  Q_EMIT fileStateChanged();
  preparePlayer();
}

void AgentAudioPlayer::disappear() {
  stopTicking();
  if (hasPlayer_) backend_->stop();
  if (isPlaying_) {
    isPlaying_ = false;
    Q_EMIT stateChanged();
  }
}

void AgentAudioPlayer::preparePlayer() {
  if (!fileExists() || loading_) return;
  // A fresh player at the start of the file, in place of any earlier one.
  loading_ = true;
  hasPlayer_ = false;
  backend_->load(filePath_);
}

void AgentAudioPlayer::togglePlayback() {
  if (!hasPlayer_) {
    // Loading takes its time: playback starts with the next press.
    preparePlayer();
    return;
  }
  if (backend_->isPlaying()) {
    backend_->pause();
    isPlaying_ = false;
    stopTicking();
  } else {
    backend_->play();
    isPlaying_ = true;
    scheduleTick();
  }
  Q_EMIT stateChanged();
}

void AgentAudioPlayer::scheduleTick() {
  stopTicking();
  tick_ = clock_.schedule(tickInterval, this, [this] {
    tick_.reset();
    tick();
  });
}

void AgentAudioPlayer::stopTicking() {
  if (tick_) clock_.cancel(*tick_);
  tick_.reset();
}

void AgentAudioPlayer::tick() {
  if (!hasPlayer_) return;
  if (backend_->isPlaying()) {
    progress_ = std::clamp(backend_->position() / std::max(duration_, 0.01), 0.0, 1.0);
    Q_EMIT stateChanged();
    scheduleTick();
    return;
  }
  // The file played to its end: back to the start, ready to play again.
  isPlaying_ = false;
  progress_ = 0;
  backend_->seek(0);
  Q_EMIT stateChanged();
}

void AgentAudioPlayer::seek(double fraction) {
  if (!hasPlayer_) return;
  if (!std::isfinite(fraction)) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  backend_->seek(fraction * duration_);
  progress_ = fraction;
  Q_EMIT stateChanged();
}

QString AgentAudioPlayer::downloadsFolder() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return downloads.isEmpty() ? QDir::tempPath() : downloads;
}

namespace {

// Whether the files at `a` and `b` hold the same bytes.
bool sameBytes(const QString& a, const QString& b) {
  QFile first(a);
  QFile second(b);
  if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
    return false;
  while (!first.atEnd())
    if (first.read(1 << 20) != second.read(1 << 20)) return false;
  return first.error() == QFileDevice::NoError && second.error() == QFileDevice::NoError;
}

}  // namespace

QString AgentAudioPlayer::copyInto(const QString& source, const QString& folder) {
  const QFileInfo from(source);
  if (!from.isFile()) throw FileError(QStringLiteral("the file is gone"));
  // Only the file's own name is used: a path from the transcript never
  // picks another folder.
  const QString name = filenames::safeName(from.fileName(), QStringLiteral("audio"));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
  // A missing folder is made, the owner's alone; one that cannot be is told
  // by the write below.
  makePrivatePath(folder);
  const QDir into(folder);
  const QString own = from.canonicalFilePath();
  for (int n = 0;; ++n) {
    const QString destination = into.filePath(filenames::numberedName(stem, extension, n));
    const QFileInfo to(destination);
    const bool taken = to.exists() || to.isSymLink();
    // Saving the saved copy again: it already is there.
    if (taken && to.canonicalFilePath() == own) return destination;
    // The copy an earlier save made may be replaced; anything else of that name stays.
    if (taken && !(to.isFile() && !to.isSymLink() && sameBytes(source, destination))) continue;
    copyFileAtomically(source, destination);
    return destination;
  }
}

void AgentAudioPlayer::saveToDownloads() {
  if (!fileExists()) return;
  save();
}

QCoro::Task<void> AgentAudioPlayer::save() {
  QPointer<AgentAudioPlayer> self(this);
  const QString source = filePath_;
  const QString folder = options_.downloadsFolder.isEmpty() ? downloadsFolder() : options_.downloadsFolder;
  setSaveError({});
  QString error;
  try {
    auto copy = [source, folder] { return copyInto(source, folder); };
    co_await runInBackground(std::move(copy));
  } catch (const FileError& e) {
    // The reason, never the path: the file's name is the user's.
    logLine(u"[AgentAudioPlayer] Save failed: %1",
            e.code() != 0 ? QString::fromLocal8Bit(std::strerror(e.code())) : e.description());
    error = saveFailureMessage(e.code());
  } catch (const std::exception& e) {
    logLine(u"[AgentAudioPlayer] Save failed: %1", e.what());
    error = saveFailureMessage(0);
  }
  if (!self) co_return;
  const bool ok = error.isEmpty();
  setSaveError(error);
  // A failure after an earlier save: no mark says it was saved beside it.
  if (!ok) {
    ++savedMarks_;
    setShowSaved(false);
  } else {
    setShowSaved(true);
    const quint64 mark = ++savedMarks_;
    clock_.schedule(savedMarkTime, this, [this, mark] {
      // Each save keeps its own mark up for the whole time.
      if (mark == savedMarks_) setShowSaved(false);
    });
  }
  Q_EMIT saveFinished(ok);
}

void AgentAudioPlayer::setSaveError(const QString& text) {
  if (saveError_ == text) return;
  saveError_ = text;
  Q_EMIT saveErrorChanged();
}

void AgentAudioPlayer::setShowSaved(bool on) {
  if (showSaved_ == on) return;
  showSaved_ = on;
  Q_EMIT showSavedChanged();
}

}  // namespace zorva
