/*
 * Drives one ThreadedPlayer for a video's address and mirrors what its signals report into plain
 * fields, which the view reads again on changed(). start() picks the local path or the cache's
 * stream buffer, and the player's LoadedMedia status then sets off play(). For a stream, a timer
 * polls the shared buffer for the share that has arrived until it stops receiving. stop() takes
 * all of this down and resets the fields but emits nothing, so a caller that lives on has to emit
 * changed() itself.
 */
#include "VideoPlayback.h"

#include "ThreadedPlayer.h"
#include "media/MediaCaches.h"
#include "media/MediaStream.h"

#include <QVideoSink>

namespace zorva::mediaviews {

VideoPlayback::VideoPlayback(QObject* parent) : QObject(parent) {
  progressTimer_.setInterval(250);
  connect(&progressTimer_, &QTimer::timeout, this, &VideoPlayback::updateReceived);
}

VideoPlayback::~VideoPlayback() { stop(); }

QString VideoPlayback::formatTime(qint64 ms) {
  // Cut down to whole seconds, never rounded up: 59999 ms gives 59, shown as 0:59.
  const qint64 total = std::max<qint64>(0, ms) / 1000;
  const qint64 hours = total / 3600;
  const qint64 minutes = (total / 60) % 60;
  const qint64 seconds = total % 60;
  const QString ss = QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
  if (hours > 0) return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(ss);
  return QStringLiteral("%1:%2").arg(minutes).arg(ss);
}

QString VideoPlayback::timeText() const { return formatTime(position_) + QStringLiteral(" / ") + formatTime(duration_); }

void VideoPlayback::setUrl(const QUrl& url) {
  if (url_ == url) return;
  // Must run before url_ changes hands, as player and buffer belong to the old address. The new
  // one is not opened here but by start() or togglePlay().
  stop();
  url_ = url;
  Q_EMIT urlChanged();
  Q_EMIT changed();
}

void VideoPlayback::setAllowLocalFile(bool allow) {
  if (allowLocalFile_ == allow) return;
  allowLocalFile_ = allow;
  Q_EMIT urlChanged();
}

void VideoPlayback::setVideoSink(QVideoSink* sink) {
  if (sink_ == sink) return;
  sink_ = sink;
  if (player_ && sink) player_->setVideoSink(sink);
  Q_EMIT urlChanged();
}

void VideoPlayback::stop() {
  progressTimer_.stop();
  if (player_) {
    // Cut off before the delete, so that a signal sent while the player goes down cannot write
    // into the fields reset below.
    player_->disconnect(this);
    delete player_;
    player_ = nullptr;
  }
  buffer_.reset();
  state_ = QMediaPlayer::StoppedState;
  loaded_ = failed_ = hasPicture_ = false;
  position_ = duration_ = 0;
  receivedFraction_ = 0;
}

void VideoPlayback::start() {
  if (player_ || url_.isEmpty()) return;
  const VideoSource source = videoSourceFor(url_, allowLocalFile_);
  if (!source.playable()) {
    failed_ = true;
    Q_EMIT changed();
    return;
  }
  player_ = new ThreadedPlayer(true, this);
  if (sink_) player_->setVideoSink(sink_);
  connect(player_, &ThreadedPlayer::positionChanged, this, [this](qint64 ms) {
    position_ = ms;
    Q_EMIT changed();
  });
  connect(player_, &ThreadedPlayer::durationChanged, this, [this](qint64 ms) {
    duration_ = ms;
    Q_EMIT changed();
  });
  connect(player_, &ThreadedPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
    state_ = state;
    Q_EMIT changed();
  });
  connect(player_, &ThreadedPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    // LoadedMedia may be reported again; only the first one starts playback, so a later one does
    // not undo a pause.
    if (status == QMediaPlayer::LoadedMedia && !loaded_) {
      loaded_ = true;
      player_->play();
    }
    if (status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::BufferingMedia) hasPicture_ = true;
    if (status == QMediaPlayer::InvalidMedia) failed_ = true;
    Q_EMIT changed();
  });
  connect(player_, &ThreadedPlayer::errorOccurred, this, [this] {
    failed_ = true;
    Q_EMIT changed();
  });
  if (!source.fromWeb) {
    receivedFraction_ = 1;
    player_->setLocalFile(source.localPath);
  } else {
    buffer_ = MediaFileCache::shared().stream(url_);
    player_->setStream(buffer_, url_.fileName());
    progressTimer_.start();
  }
  Q_EMIT changed();
}

void VideoPlayback::updateReceived() {
  if (!buffer_) return;
  const qint64 size = buffer_->size();
  // A size of 0 or less gives 0 instead of a division by zero; 2 MB received of 8 MB gives 0.25.
  receivedFraction_ = size > 0 ? double(buffer_->received()) / double(size) : 0;
  const StreamBuffer::State state = buffer_->state();
  if (state != StreamBuffer::State::receiving) {
    progressTimer_.stop();
    // Broke off before the player could open it: nothing will come.
    if (state == StreamBuffer::State::failed && !loaded_) failed_ = true;
    // Needed when the size was never known: the division above left 0, yet the whole file is here.
    if (state == StreamBuffer::State::complete) receivedFraction_ = 1;
  }
  Q_EMIT changed();
}

void VideoPlayback::togglePlay() {
  if (!player_) {
    start();
    return;
  }
  if (state_ == QMediaPlayer::PlayingState)
    player_->pause();
  else
    player_->play();
}

void VideoPlayback::seek(qint64 ms) {
  if (!player_) return;
  // With a length of 90000 ms, 95000 becomes 90000 and -500 becomes 0. Before the player reports a
  // length, duration_ is 0 and a seek lands at the start. The field is set ahead of the player's
  // own report, so the timeline follows the hand at once.
  position_ = std::clamp<qint64>(ms, 0, duration_);
  player_->setPosition(position_);
  Q_EMIT changed();
}

}  // namespace zorva::mediaviews
