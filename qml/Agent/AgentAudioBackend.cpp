/*
 * Plays one local audio file at a time through a ThreadedPlayer, made anew by each load(). The
 * player's signals keep position and playing state in plain fields, which the getters read without
 * asking the player. A load ends in either loaded() or failed(), with awaitingLoad_ letting only
 * the first outcome through. Until load() has made a player, the playback controls do nothing.
 */
#include "AgentAudioBackend.h"

#include "ThreadedPlayer.h"

namespace zorva::agentviews {

ThreadedAudioBackend::ThreadedAudioBackend(QObject* parent) : AudioPlaybackBackend(parent) {}

ThreadedAudioBackend::~ThreadedAudioBackend() = default;

void ThreadedAudioBackend::reset() {
  delete player_;
  player_ = nullptr;
  positionMs_ = 0;
  playing_ = false;
  sawPlaying_ = false;
}

void ThreadedAudioBackend::load(const QString& path) {
  reset();
  awaitingLoad_ = true;
  player_ = new mediaviews::ThreadedPlayer(true, this);
  connect(player_, &mediaviews::ThreadedPlayer::positionChanged, this, [this](qint64 ms) { positionMs_ = ms; });
  connect(player_, &mediaviews::ThreadedPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) playing_ = false;
    if (status == QMediaPlayer::InvalidMedia && awaitingLoad_) {
      awaitingLoad_ = false;
      Q_EMIT failed(QStringLiteral("the file cannot be played"));
    }
  });
  connect(player_, &mediaviews::ThreadedPlayer::durationChanged, this, [this](qint64 ms) {
    // A duration of 0 or less does not count as loaded; 2500 ms ends the wait and reports 2.5
    // seconds.
    if (!awaitingLoad_ || ms <= 0) return;
    awaitingLoad_ = false;
    Q_EMIT loaded(ms / 1000.0);
  });
  connect(player_, &mediaviews::ThreadedPlayer::playbackStateChanged, this,
          [this](QMediaPlayer::PlaybackState state) {
            // play() sets playing_ before the player has started, so a stopped state only counts
            // as the end once a playing state was seen after that call.
            if (state == QMediaPlayer::PlayingState) sawPlaying_ = true;
            // Stopped by the backend itself: the end of the file.
            if (state == QMediaPlayer::StoppedState && sawPlaying_) playing_ = false;
          });
  connect(player_, &mediaviews::ThreadedPlayer::errorOccurred, this, [this](const QString& text) {
    playing_ = false;
    if (!awaitingLoad_) return;
    awaitingLoad_ = false;
    Q_EMIT failed(text);
  });
  player_->setLocalFile(path);
}

void ThreadedAudioBackend::play() {
  if (!player_) return;
  playing_ = true;
  sawPlaying_ = false;
  player_->play();
}

void ThreadedAudioBackend::pause() {
  if (!player_) return;
  playing_ = false;
  player_->pause();
}

void ThreadedAudioBackend::stop() {
  if (!player_) return;
  playing_ = false;
  player_->pause();
  player_->setPosition(0);
  // Set here as well, so position() reads 0 at once instead of after the player's next signal.
  positionMs_ = 0;
}

void ThreadedAudioBackend::seek(double seconds) {
  if (!player_) return;
  positionMs_ = static_cast<qint64>(seconds * 1000);
  player_->setPosition(positionMs_);
}

AgentAudioPlayerModel::AgentAudioPlayerModel(QObject* parent)
    : AgentAudioPlayer(std::make_unique<ThreadedAudioBackend>(), Options{}, parent) {}

}  // namespace zorva::agentviews
