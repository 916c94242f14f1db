#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqml.h>

#include <qcoro/qcorotask.h>

class QMediaPlayer;
class QVideoSink;
class QVideoFrame;

namespace zorva::mediaviews {

// The poster frame and the upright width-to-height ratio of a video, read
// through the media backend without showing anything, from the local copy in
// the media file cache (fetched first when there is none). The ratio stays
// 16:9 when the video cannot be read; the frame is at most 600 × 600.
class VideoPoster : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(bool allowLocalFile READ allowLocalFile WRITE setAllowLocalFile NOTIFY urlChanged)
  Q_PROPERTY(QImage thumbnail READ thumbnail NOTIFY changed)
  Q_PROPERTY(bool hasThumbnail READ hasThumbnail NOTIFY changed)
  Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
  Q_PROPERTY(bool finished READ finished NOTIFY changed)
  // The local file the video plays from once it is there (empty until then).
  Q_PROPERTY(QUrl localSource READ localSource NOTIFY changed)

 public:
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
  QUrl localSource() const { return localSource_; }
  // Reads the video (each time the view comes on screen).
  Q_INVOKABLE void load();

 Q_SIGNALS:
  void urlChanged();
  void changed();

 private:
  QCoro::Task<void> fetchThenOpen(QUrl url);
  void open(const QUrl& source);
  void onFrame(const QVideoFrame& frame);
  void finish();
  QUrl url_;
  bool allowLocalFile_ = false;
  QImage thumbnail_;
  double aspectRatio_ = 16.0 / 9.0;
  bool finished_ = false;
  bool loading_ = false;
  QUrl localSource_;
  QMediaPlayer* player_ = nullptr;
  QVideoSink* sink_ = nullptr;
};

}  // namespace zorva::mediaviews
