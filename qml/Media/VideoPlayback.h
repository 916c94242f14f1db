#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVideoSink>
#include <QUrl>
#include <QtQml/qqml.h>

#include <memory>



namespace zorva {
class StreamBuffer;
}

namespace zorva::mediaviews {

class ThreadedPlayer;

// The viewer's playback of one video: from the local copy in the media file
// cache when there is one; else from the web address through the cache's
// own download, so playback starts with the first bytes while the cache
// fills. Starts playing once the video is open; a timeline reads position,
// length and how much has arrived.
class VideoPlayback : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  // A video the agent made on this computer: a local file may be read.
  Q_PROPERTY(bool allowLocalFile READ allowLocalFile WRITE setAllowLocalFile NOTIFY urlChanged)
  // The view's sink (VideoOutput.videoSink).
  Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY urlChanged)
  Q_PROPERTY(bool playing READ playing NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY changed)
  Q_PROPERTY(qint64 position READ position NOTIFY changed)
  Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
  // Share of the file that has arrived, 0…1 (1 for a local file).
  Q_PROPERTY(double receivedFraction READ receivedFraction NOTIFY changed)
  Q_PROPERTY(QString timeText READ timeText NOTIFY changed)

 public:
  explicit VideoPlayback(QObject* parent = nullptr);
  ~VideoPlayback() override;

  QUrl url() const { return url_; }
  void setUrl(const QUrl& url);
  bool allowLocalFile() const { return allowLocalFile_; }
  void setAllowLocalFile(bool allow);
  QVideoSink* videoSink() const { return sink_; }
  void setVideoSink(QVideoSink* sink);
  bool playing() const { return state_ == QMediaPlayer::PlayingState; }
  bool loading() const { return !failed_ && !loaded_; }
  bool failed() const { return failed_; }
  bool hasPicture() const { return hasPicture_; }
  qint64 position() const { return position_; }
  qint64 duration() const { return duration_; }
  double receivedFraction() const { return receivedFraction_; }
  // "0:07 / 1:30"
  QString timeText() const;
  // "1:05" for 65 s, "1:02:03" past an hour; negative counts as 0.
  static QString formatTime(qint64 ms);

  Q_INVOKABLE void start();
  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void seek(qint64 ms);

 Q_SIGNALS:
  void urlChanged();
  void changed();

 private:
  void stop();
  void updateReceived();

  QUrl url_;
  bool allowLocalFile_ = false;
  QPointer<QVideoSink> sink_;
  ThreadedPlayer* player_ = nullptr;
  std::shared_ptr<StreamBuffer> buffer_;
  QTimer progressTimer_;
  QMediaPlayer::PlaybackState state_ = QMediaPlayer::StoppedState;
  bool loaded_ = false;
  bool failed_ = false;
  bool hasPicture_ = false;
  qint64 position_ = 0;
  qint64 duration_ = 0;
  double receivedFraction_ = 0;
};

}  // namespace zorva::mediaviews
