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
  Q_EMIT urlChanged();
}

void VideoPoster::setAllowLocalFile(bool allow) {
  if (allowLocalFile_ == allow) return;
  allowLocalFile_ = allow;
  Q_EMIT urlChanged();
}

void VideoPoster::load() {
  if (player_ || url_.isEmpty() || !thumbnail_.isNull()) return;
  finished_ = false;
  QUrl source;
  if (const QString local = MediaFileCache::shared().cachedFilePath(url_); !local.isEmpty())
    source = QUrl::fromLocalFile(local);
  else if (isWebLink(url_) || (allowLocalFile_ && url_.isLocalFile()))
    source = url_;
  if (source.isEmpty()) {
    finish();
    return;
  }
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
