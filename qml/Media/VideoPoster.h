#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqml.h>

namespace zorva {
class MediaDownload;
}

namespace zorva::mediaviews {

class ThreadedPlayer;

// The poster frame and the upright width-to-height ratio of a video, read
// through the media backend on a thread of its own, without showing
// anything: from the local copy in the media file cache when there is one,
// else from the first part of the video as it streams in (no whole download
// is started for a poster). The ratio stays 16:9 when the video cannot be
// read; the frame is at most 600 × 600.
class VideoPoster : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(bool allowLocalFile READ allowLocalFile WRITE setAllowLocalFile NOTIFY urlChanged)
  Q_PROPERTY(QImage thumbnail READ thumbnail NOTIFY changed)
  Q_PROPERTY(bool hasThumbnail READ hasThumbnail NOTIFY changed)
  Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
  Q_PROPERTY(bool finished READ finished NOTIFY changed)

 public:
  // A poster needs the start of the file only; a video whose index sits
  // at its end gets none (the plain tile, as for an unreadable one).
  static constexpr qint64 prefixBytes = 8LL * 1024 * 1024;
  static constexpr QSize posterSize{600, 600};

  explicit VideoPoster(QObject* parent = nullptr);
  ~VideoPoster() override;
  QUrl url() const { return url_; }
  void setUrl(const QUrl& url);
  bool allowLocalFile() const { return allowLocalFile_; }
  void setAllowLocalFile(bool allow);
  QImage thumbnail() const { return thumbnail_; }
  bool hasThumbnail() const { return !thumbnail_.isNull(); }
  double aspectRatio() const { return aspectRatio_; }
  bool finished() const { return finished_; }
  // Reads the video (each time the view comes on screen).
  Q_INVOKABLE void load();

  // How long the first part may stand still (tests shorten it).
  static void setIdleLimit(std::chrono::milliseconds idle);

 Q_SIGNALS:
  void urlChanged();
  void changed();

 private:
  void finish();
  void stop();
  QUrl url_;
  bool allowLocalFile_ = false;
  QImage thumbnail_;
  double aspectRatio_ = 16.0 / 9.0;
  bool finished_ = false;
  ThreadedPlayer* player_ = nullptr;
  QPointer<MediaDownload> download_;
  QTimer giveUp_;
};

}  // namespace zorva::mediaviews
