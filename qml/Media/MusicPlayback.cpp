#include "MusicPlayback.h"

#include "ThreadedPlayer.h"
#include "media/MediaCaches.h"
#include "media/MediaStream.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QTimer>

namespace zorva::mediaviews {

namespace {

// One track through a ThreadedPlayer with sound: a local copy, else the
// media file cache's stream of a web link (its download has an idle
// time-out, so a stalled stream cannot hang the player). The position goes
// out four times a second while it moves.
class ThreadedMusicPlayer : public MusicPlayer {
 public:
  explicit ThreadedMusicPlayer(const Source& source) {
    // Without any sound output the backend would fail on the audio it
    // cannot place; the track then plays silently, its clock still runs.
    player_ = new ThreadedPlayer(!QMediaDevices::audioOutputs().isEmpty(), this);
    tick_.setInterval(250);
    connect(&tick_, &QTimer::timeout, this, [this] {
      if (position_ != published_) {
        published_ = position_;
        Q_EMIT positionChanged(position_ / 1000.0);
      }
    });
    connect(player_, &ThreadedPlayer::positionChanged, this, [this](qint64 ms) { position_ = ms; });
    connect(player_, &ThreadedPlayer::durationChanged, this, [this](qint64 ms) {
      if (ms > 0) {
        hasDuration_ = true;
        Q_EMIT durationLoaded(ms / 1000.0);
      }
    });
    connect(player_, &ThreadedPlayer::errorOccurred, this, [this](const QString& text) {
      if (!hasDuration_) Q_EMIT durationFailed(text);
    });
    connect(player_, &ThreadedPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia) {
        tick_.stop();
        Q_EMIT ended();
      }
    });
    if (!source.localPath.isEmpty()) {
      player_->setLocalFile(source.localPath);
    } else if (auto buffer = MediaFileCache::shared().stream(source.webUrl)) {
      player_->setStream(std::move(buffer), source.webUrl.fileName());
    } else {
      QMetaObject::invokeMethod(this, [this] { Q_EMIT durationFailed(QStringLiteral("no source")); }, Qt::QueuedConnection);
    }
  }
  void play() override {
    player_->play();
    tick_.start();
  }
  void pause() override {
    player_->pause();
    tick_.stop();
  }
  void seek(double seconds) override {
    position_ = published_ = static_cast<qint64>(seconds * 1000);
    player_->setPosition(position_);
  }

 private:
  ThreadedPlayer* player_ = nullptr;
  QTimer tick_;
  qint64 position_ = 0;
  qint64 published_ = 0;
  bool hasDuration_ = false;
};

}  // namespace

MusicPlayback::MusicPlayback(QObject* parent) : QObject(parent) {
  MusicPlaybackController& shared = MusicPlaybackController::shared();
  if (!shared.hasPlayerFactory()) shared.setPlayerFactory(&MusicPlayback::makePlayer);
}

std::unique_ptr<MusicPlayer> MusicPlayback::makePlayer(const MusicPlayer::Source& source) {
  return std::make_unique<ThreadedMusicPlayer>(source);
}

}  // namespace zorva::mediaviews
