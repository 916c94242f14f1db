#include "agentviewmodel/AgentAudioPlayer.h"

#include "agentviewmodel/AgentTextFormat.h"
#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

QString AgentAudioPlayer::copyInto(const QString& source, const QString& folder) {
  const QFileInfo from(source);
  // Only the file's own name is used: a path from the transcript never
  // picks another folder.
  const QString name = from.fileName();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    throw FileError(QStringLiteral("no file name"));
  if (!from.isFile()) throw FileError(QStringLiteral("the file is gone"));
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("cannot create the folder"));
  const QString destination = QDir(folder).filePath(name);
  const QFileInfo to(destination);
  // Saving the saved copy again: it already is there, and removing it first
  // would lose the only copy.
  if (to.exists() && to.canonicalFilePath() == from.canonicalFilePath()) return destination;

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw FileError(in.errorString());
  QTemporaryFile out(QDir(folder).filePath(QStringLiteral(".") + name + QStringLiteral(".XXXXXX")));
  if (!out.open()) throw FileError(out.errorString());
  QByteArray chunk;
  while (!(chunk = in.read(1 << 20)).isEmpty())
    if (out.write(chunk) != chunk.size()) throw FileError(out.errorString());
  if (in.error() != QFileDevice::NoError) throw FileError(in.errorString());
  if (!out.flush()) throw FileError(out.errorString());
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::ReadOther);
  out.close();
  // The old file of that name goes only now, in the same step that puts the
  // whole new copy in its place.
  if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(destination).constData()) != 0)
    throw FileError(QStringLiteral("cannot move the copy into place"));
  out.setAutoRemove(false);
  return destination;
}

void AgentAudioPlayer::saveToDownloads() {
  if (!fileExists()) return;
  save();
}

QCoro::Task<void> AgentAudioPlayer::save() {
  QPointer<AgentAudioPlayer> self(this);
  const QString source = filePath_;
  const QString folder = options_.downloadsFolder.isEmpty() ? downloadsFolder() : options_.downloadsFolder;
  bool ok = false;
  try {
    auto copy = [source, folder] { return copyInto(source, folder); };
    co_await runInBackground(std::move(copy));
    ok = true;
  } catch (const FileError& e) {
    logLine(u"[AgentAudioPlayer] Save failed: %1", e.description());
  } catch (const std::exception& e) {
    logLine(u"[AgentAudioPlayer] Save failed: %1", e.what());
  }
  if (!self) co_return;
  if (ok) {
    setShowSaved(true);
    const quint64 mark = ++savedMarks_;
    clock_.schedule(savedMarkTime, this, [this, mark] {
      // Each save keeps its own mark up for the whole time.
      if (mark == savedMarks_) setShowSaved(false);
    });
  }
  Q_EMIT saveFinished(ok);
}

void AgentAudioPlayer::setShowSaved(bool on) {
  if (showSaved_ == on) return;
  showSaved_ = on;
  Q_EMIT showSavedChanged();
}

}  // namespace zorva
