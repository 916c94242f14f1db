#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <qcoro/qcorotask.h>

namespace zorva::mediaviews {

class VideoPoster;

// The still of one video in the media grid: from the still cache's memory at
// once, else from its disk (read off the window's thread), else a frame read
// through the media backend (VideoPoster, on a thread of its own) and kept
// in the cache. One attempt per view: a video that gives no frame keeps the
// placeholder. Only a few videos are read at once across the process, so a
// grid of fifty does not start fifty players.
class VideoStill : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString link READ link WRITE setLink NOTIFY linkChanged)
  Q_PROPERTY(QImage image READ image NOTIFY changed)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
  Q_PROPERTY(bool finished READ finished NOTIFY changed)

 public:
  static constexpr int maxConcurrentReads = 3;

  explicit VideoStill(QObject* parent = nullptr);
  ~VideoStill() override;
  QString link() const { return link_; }
  void setLink(const QString& link);
  QImage image() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }
  bool finished() const { return finished_; }
  // Starts the one attempt (when the cell comes on screen).
  Q_INVOKABLE void load();

  // Reads waiting for a free slot and reads running (tests).
  static int readsRunning();

 Q_SIGNALS:
  void linkChanged();
  void changed();

 private:
  QCoro::Task<void> fetch(QString link, quint64 generation);
  void startRead();
  void endRead();
  void finish(const QImage& image);

  QString link_;
  QImage image_;
  bool started_ = false;
  bool finished_ = false;
  bool holdsSlot_ = false;
  quint64 generation_ = 0;
  QPointer<VideoPoster> poster_;
};

}  // namespace zorva::mediaviews
