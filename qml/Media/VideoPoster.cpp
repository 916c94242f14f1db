/*
 * Gets one frame and the ratio of a video by opening it in a ThreadedPlayer told to capture a
 * poster. load() feeds the player a local path or the buffer of a download limited to prefixBytes.
 * A frame, an error, the end of the media or the timeout all lead to finish(), which takes player
 * and download down and emits changed() once per attempt.
 */
#include "VideoPoster.h"

#include "ThreadedPlayer.h"
#include "media/MediaCaches.h"
#include "media/MediaStream.h"

#include <QNetworkAccessManager>

namespace zorva::mediaviews {

namespace {
std::chrono::milliseconds posterIdle{20000};

// Made on first use, shared by the posters and never deleted, so it is not destroyed among the
// statics after the application object has gone.
QNetworkAccessManager& posterNetwork() {
  static QNetworkAccessManager* network = new QNetworkAccessManager;
  return *network;
}
}  // namespace

void VideoPoster::setIdleLimit(std::chrono::milliseconds idle) { posterIdle = idle; }

VideoPoster::VideoPoster(QObject* parent) : QObject(parent) {
  giveUp_.setSingleShot(true);
  // A video that never yields a frame still ends the wait.
  giveUp_.setInterval(std::chrono::seconds(60));
  connect(&giveUp_, &QTimer::timeout, this, &VideoPoster::finish);
}

VideoPoster::~VideoPoster() { stop(); }

void VideoPoster::setUrl(const QUrl& url) {
  if (url_ == url) return;
  stop();
  url_ = url;
  thumbnail_ = QImage();
  aspectRatio_ = 16.0 / 9.0;
  finished_ = false;
  Q_EMIT urlChanged();
  Q_EMIT changed();
}

void VideoPoster::setAllowLocalFile(bool allow) {
  if (allowLocalFile_ == allow) return;
  allowLocalFile_ = allow;
  Q_EMIT urlChanged();
}

void VideoPoster::load() {
  if (player_ || url_.isEmpty() || !thumbnail_.isNull()) return;
  // An attempt that gave no frame may be repeated. Without this reset finish() would return early
  // and leave the new player running.
  finished_ = false;
  const VideoSource source = videoSourceFor(url_, allowLocalFile_);
  if (!source.playable()) {
    finish();
    return;
  }
  player_ = new ThreadedPlayer(false, this);
  player_->capturePoster(posterSize);
  connect(player_, &ThreadedPlayer::posterReady, this, [this](const QImage& image) {
    thumbnail_ = image;
    if (image.height() > 0) aspectRatio_ = double(image.width()) / image.height();
    finish();
  });
  connect(player_, &ThreadedPlayer::resolutionChanged, this, [this](QSize size) {
    // The reported size serves only until a frame is here, whose own size then decides: 1080 ×
    // 1920 gives 0.5625.
    if (size.height() > 0 && thumbnail_.isNull()) aspectRatio_ = double(size.width()) / size.height();
  });
  connect(player_, &ThreadedPlayer::errorOccurred, this, &VideoPoster::finish);
  connect(player_, &ThreadedPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia) finish();
  });
  giveUp_.start();
  if (!source.fromWeb) {
    player_->setLocalFile(source.localPath);
    return;
  }
  MediaDownload::Options options;
  options.idle = posterIdle;
  options.maxBytes = prefixBytes;
  options.prefixOnly = true;
  download_ = new MediaDownload(posterNetwork(), url_, options, this);
  player_->setStream(download_->buffer(), url_.fileName());
}

void VideoPoster::stop() {
  giveUp_.stop();
  if (player_) {
    player_->disconnect(this);
    delete player_;
    player_ = nullptr;
  }
  if (download_) {
    download_->cancel();
    // The QPointer turns null by itself once the deferred delete has run.
    download_->deleteLater();
  }
}

void VideoPoster::finish() {
  if (finished_) return;
  finished_ = true;
  stop();
  Q_EMIT changed();
}

}  // namespace zorva::mediaviews
