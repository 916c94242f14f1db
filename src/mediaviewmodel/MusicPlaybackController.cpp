/*
 * Keeps a playlist, an index into it and at most one live player, and reports state through two
 * signals: one for the position, one for the rest. A new choice of track, whether from a call or
 * from a track's end, sets the index and then goes through loadCurrentTrack, which drops the old
 * player, resolves the audio source and asks the factory for a new one. The player's signals then
 * feed position and duration back. The factory must be installed before the first load, since
 * without one no player is made.
 */
#include "mediaviewmodel/MusicPlaybackController.h"

#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "mediaviewmodel/MediaPrefetchService.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <limits>

namespace zorva {

MusicPlaybackController& MusicPlaybackController::shared() {
  // Made on first use on the window's thread; ended with the application
  // object, so its player goes before the media backend does.
  static QPointer<MusicPlaybackController> instance;
  if (!instance) {
    instance = new MusicPlaybackController(QCoreApplication::instance());
    // The music ends with the app: its player goes while the event loops still run.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, instance.data(), &MusicPlaybackController::stop);
    // One account's music never plays on for the next one.
    QObject::connect(&MediaPrefetchService::shared(), &MediaPrefetchService::sessionEnded, instance.data(),
                     &MusicPlaybackController::endSession);
  }
  return *instance;
}

MusicPlaybackController::MusicPlaybackController(QObject* parent) : QObject(parent) {}

MusicPlaybackController::~MusicPlaybackController() { dropPlayer(); }

// Fills exactly one field of the source: the local path when the file cache has a copy, the web
// address otherwise.
std::optional<MusicPlayer::Source> MusicPlaybackController::sourceFor(const QString& audioUrl) {
  const QUrl url(audioUrl);
  if (audioUrl.isEmpty() || !url.isValid() || !isWebLink(url)) return std::nullopt;
  MusicPlayer::Source source;
  source.localPath = MediaFileCache::shared().cachedFilePath(url);
  if (source.localPath.isEmpty()) source.webUrl = url;
  return source;
}

// The range check also covers the empty playlist, where the index rests at 0 and the count is 0.
std::optional<MusicTrack> MusicPlaybackController::currentTrack() const {
  if (currentIndex_ < 0 || currentIndex_ >= trackCount()) return std::nullopt;
  return tracks().at(currentIndex_);
}

QString MusicPlaybackController::currentTitle() const {
  const auto track = currentTrack();
  return track ? track->title : QStringLiteral("Музыкальный трек");
}

QUrl MusicPlaybackController::currentCoverUrl() const {
  const auto track = currentTrack();
  return track ? MusicTrackListModel::coverUrl(*track) : QUrl();
}

// An empty playlist reads "1 / 1", since the index rests at 0 and the count is raised to 1.
QString MusicPlaybackController::playlistButtonText() const {
  return QString::number(currentIndex_ + 1) + QStringLiteral(" / ") + QString::number(std::max(trackCount(), 1));
}

double MusicPlaybackController::playlistHeight() const {
  // Three tracks give 28 + 174 = 202; seven would give 434 and are held at 420.
  return std::min(28.0 + 58.0 * std::max(trackCount(), 1), 420.0);
}

QString MusicPlaybackController::formatTime(double seconds) {
  // Beyond a day of audio a value is no real position; it reads as none.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e9) return QStringLiteral("0:00");
  // The cast drops the fraction, so 65.9 becomes 65 and reads "1:05". It relies on the check
  // above, as casting a non-finite or too large double is undefined.
  const auto whole = static_cast<qint64>(seconds);
  const qint64 minutes = whole / 60;
  const qint64 rest = std::abs(whole % 60);
  return QString::number(minutes) + QLatin1Char(':') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

void MusicPlaybackController::play(const QList<MusicTrack>& tracks, int initialIndex) {
  if (tracks.isEmpty()) return;
  const int index = std::min(static_cast<int>(tracks.size()) - 1, std::max(initialIndex, 0));
  // Must be worked out before setTracks replaces the list it compares with. The same list and
  // index with a live player carry on from the current position instead of loading again.
  const bool resume = tracks == this->tracks() && index == currentIndex_ && player_;
  playlist_.setTracks(tracks);
  currentIndex_ = index;
  isVisible_ = true;
  if (resume) {
    player_->play();
    isPlaying_ = true;
    Q_EMIT changed();
    return;
  }
  loadCurrentTrack();
}

void MusicPlaybackController::dropPlayer() {
  if (!player_) return;
  // Cut off first, so that nothing the player emits while pausing or being destroyed reaches this
  // object.
  player_->disconnect(this);
  player_->pause();
  player_.reset();
}

void MusicPlaybackController::loadCurrentTrack() {
  dropPlayer();
  currentTime_ = 0;
  const auto track = currentTrack();
  // The track's own length stands in until the player reports one; a missing, non-finite or
  // negative length counts as 0.
  duration_ = track && track->duration && std::isfinite(*track->duration) ? std::max(*track->duration, 0.0) : 0.0;
  const auto source = track ? sourceFor(track->audioUrl) : std::nullopt;
  if (!source || !factory_) {
    logLine(QStringLiteral("❌ [MusicPlayback] Invalid track or URL"));
    Q_EMIT timeChanged();
    Q_EMIT changed();
    return;
  }
  player_ = factory_(*source);
  if (!player_) {
    logLine(QStringLiteral("❌ [MusicPlayback] Invalid track or URL"));
    Q_EMIT timeChanged();
    Q_EMIT changed();
    return;
  }
  MusicPlayer* player = player_.get();
  // Each connection checks it still speaks for the current player.
  connect(player, &MusicPlayer::durationLoaded, this, [this, player](double seconds) {
    if (player != player_.get() || !std::isfinite(seconds) || seconds < 0) return;
    duration_ = seconds;
    Q_EMIT changed();
  });
  connect(player, &MusicPlayer::durationFailed, this, [this, player](const QString& description) {
    if (player != player_.get()) return;
    logLine(u"❌ [MusicPlayback] Failed to load duration: %1", logSnippet(description, 200));
  });
  connect(player, &MusicPlayer::positionChanged, this, [this, player](double seconds) {
    if (player != player_.get() || !std::isfinite(seconds)) return;
    setCurrentTime(seconds);
  });
  // Moving on to the next track destroys this player, which must not happen while it is still
  // emitting.
  connect(player, &MusicPlayer::ended, this, [this, player] {
    if (player != player_.get()) return;
    // Later, never inside the player's own signal.
    QMetaObject::invokeMethod(this, [this, player] {
      // Checked again because another track may have been chosen, or playback stopped, while the
      // call was queued.
      if (player == player_.get()) handleTrackEnded();
    }, Qt::QueuedConnection);
  });
  player_->play();
  isPlaying_ = true;
  Q_EMIT timeChanged();
  Q_EMIT changed();
}

void MusicPlaybackController::setCurrentTime(double t) {
  if (currentTime_ == t) return;
  currentTime_ = t;
  Q_EMIT timeChanged();
}

void MusicPlaybackController::togglePlayback() {
  if (isPlaying_) {
    if (player_) player_->pause();
    isPlaying_ = false;
    Q_EMIT changed();
    return;
  }
  if (!player_) {
    loadCurrentTrack();
    return;
  }
  player_->play();
  isPlaying_ = true;
  isVisible_ = true;
  Q_EMIT changed();
}

void MusicPlaybackController::seek(double seconds) {
  // Written as a negated comparison so that NaN also becomes 0. The target is then capped at the
  // duration: skipping forward 15 from 190 in a 200-second track lands on 200, and with a duration
  // of 0 each seek goes to 0.
  const double t = !(seconds > 0) ? 0.0 : seconds;
  const double d = !(duration_ > 0) ? 0.0 : duration_;
  const double target = d < t ? d : t;
  setCurrentTime(target);
  if (player_) player_->seek(target);
}

void MusicPlaybackController::previousTrack() {
  // At exactly 3.0 seconds it still steps back; later than that, or with a single track, it
  // rewinds the current one. Stepping back from the first track wraps to the last.
  if (trackCount() >= 2 && currentTime_ <= restartThreshold) {
    currentIndex_ = currentIndex_ < 1 ? trackCount() - 1 : currentIndex_ - 1;
    loadCurrentTrack();
    return;
  }
  seek(0);
}

void MusicPlaybackController::nextTrack() {
  if (trackCount() < 2) {
    seek(0);
    if (player_) player_->pause();
    isPlaying_ = false;
    Q_EMIT changed();
    return;
  }
  // Wraps from the last track to the first, unlike a track that ends by itself, which stops at the
  // end of the list.
  currentIndex_ = currentIndex_ < trackCount() - 1 ? currentIndex_ + 1 : 0;
  loadCurrentTrack();
}

void MusicPlaybackController::selectTrack(int index) {
  if (index < 0 || index >= trackCount()) return;
  currentIndex_ = index;
  loadCurrentTrack();
}

void MusicPlaybackController::handleTrackEnded() {
  if (trackCount() >= 2 && currentIndex_ < trackCount() - 1) {
    ++currentIndex_;
    loadCurrentTrack();
    return;
  }
  // The last track's player is kept and rewound, so togglePlayback can start it again without a
  // new load.
  isPlaying_ = false;
  Q_EMIT changed();
  seek(0);
}

void MusicPlaybackController::stop() {
  dropPlayer();
  isPlaying_ = false;
  currentTime_ = 0;
  duration_ = 0;
  isVisible_ = false;
  Q_EMIT timeChanged();
  Q_EMIT changed();
}

void MusicPlaybackController::endSession() {
  // Read before stop() and the clearing below, which would leave nothing to tell whether there was
  // a session to log.
  const bool had = player_ || !tracks().isEmpty();
  stop();
  playlist_.setTracks({});
  currentIndex_ = 0;
  // The signal from stop() went out with the old playlist still in place, so the title, cover and
  // count need another one.
  Q_EMIT changed();
  if (had) logLine(QStringLiteral("🎵 [MusicPlayback] Session ended: playback stopped, playlist cleared"));
}

}  // namespace zorva
