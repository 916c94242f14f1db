#include "VideoPoster.h"

#include "media/ImageStore.h"
#include "media/MediaCaches.h"

#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoSink>

namespace zorva::mediaviews {

VideoPoster::VideoPoster(QObject* parent) : QObject(parent) {}
VideoPoster::~VideoPoster() = default;

void VideoPoster::setUrl(const QUrl& url) {
  if (url_ == url) return;
  url_ = url;
  thumbnail_ = QImage();
  localSource_ = QUrl();
  aspectRatio_ = 16.0 / 9.0;
  Q_EMIT urlChanged();
  Q_EMIT changed();
}

void VideoPoster::setAllowLocalFile(bool allow) {
  if (allowLocalFile_ == allow) return;
  allowLocalFile_ = allow;
  Q_EMIT urlChanged();
}

void VideoPoster::load() {
  if (player_ || loading_ || url_.isEmpty() || !thumbnail_.isNull()) return;
  finished_ = false;
  if (allowLocalFile_ && url_.isLocalFile()) {
    open(url_);
    return;
  }
  if (!isWebLink(url_)) {
    finish();
    return;
  }
  fetchThenOpen(url_);
}

// The media backend opens a remote source on the calling thread; the copy in
// the media file cache is fetched off it first, so the window never waits.
QCoro::Task<void> VideoPoster::fetchThenOpen(QUrl url) {
  QPointer<VideoPoster> self(this);
  loading_ = true;
  const QString local = co_await MediaFileCache::shared().cacheFile(url);
  if (!self) co_return;
  loading_ = false;
  if (url != url_) co_return;
  if (local.isEmpty()) {
    finish();
    co_return;
  }
  open(QUrl::fromLocalFile(local));
}

void VideoPoster::open(const QUrl& source) {
  localSource_ = source;
  Q_EMIT changed();
  player_ = new QMediaPlayer(this);
  sink_ = new QVideoSink(player_);
  player_->setVideoSink(sink_);
  player_->setAudioOutput(nullptr);
  connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoPoster::onFrame);
  connect(player_, &QMediaPlayer::errorOccurred, this, [this] { finish(); });
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::InvalidMedia) finish();
    if (status == QMediaPlayer::LoadedMedia) {
      const QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
      if (size.height() > 0) aspectRatio_ = double(size.width()) / size.height();
      player_->setPosition(100);
      player_->play();
    }
  });
  // A video that never yields a frame still ends the wait.
  QTimer::singleShot(15000, this, [this] { finish(); });
  player_->setSource(source);
}

void VideoPoster::onFrame(const QVideoFrame& frame) {
  if (finished_ || !frame.isValid()) return;
  QImage image = frame.toImage();
  if (image.isNull()) return;
  // The frame comes as stored; a rotated recording is turned upright.
  const int angle = static_cast<int>(frame.rotationAngle());
  if (angle != 0) image = image.transformed(QTransform().rotate(angle));
  if (image.width() > 600 || image.height() > 600) image = image.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  thumbnail_ = image;
  if (image.height() > 0) aspectRatio_ = double(image.width()) / image.height();
  finish();
}

void VideoPoster::finish() {
  if (finished_) return;
  finished_ = true;
  if (player_) {
    player_->stop();
    player_->deleteLater();
    player_ = nullptr;
    sink_ = nullptr;
  }
  Q_EMIT changed();
}

}  // namespace zorva::mediaviews
