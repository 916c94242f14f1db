#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <memory>

class QThread;
class QVideoSink;

namespace zorva {
class StreamBuffer;
class StreamBufferDevice;
}

namespace zorva::mediaviews {

class PlayerWorker;

// Where a player reads a video from: a local file (the agent's own video,
// or the media file cache's copy), else the web through a stream buffer;
// neither for a link that is not http(s).
struct VideoSource {
  QString localPath;
  bool fromWeb = false;
  bool playable() const { return fromWeb || !localPath.isEmpty(); }
};
VideoSource videoSourceFor(const QUrl& url, bool allowLocalFile);

// A media player on a thread of its own. The media backend opens a source
// on the player's thread and reads it until it knows the streams; for a
// video still arriving that can take as long as the network does, so it is
// never the window's thread. Sources are local files or stream buffers (the
// app's own downloads, with their idle time-outs): the backend never opens
// a network address itself, so nothing can hang it for ever.
class ThreadedPlayer : public QObject {
  Q_OBJECT
 public:
  // `withAudio`: sound through the default output (the viewer); posters are silent.
  explicit ThreadedPlayer(bool withAudio, QObject* parent = nullptr);
  // Never waits: the player's reads are cancelled so they return, and the
  // thread ends on its own.
  ~ThreadedPlayer() override;

  void setLocalFile(const QString& path);
  // `name` gives the backend the file's extension as a hint.
  void setStream(std::shared_ptr<StreamBuffer> buffer, const QString& name);
  // The frames go to `sink` (a view's, on the window's thread); or, with
  // `capturePoster`, the first frame is turned into a picture of at most
  // that size and handed over through `posterReady`.
  void setVideoSink(QVideoSink* sink);
  void capturePoster(QSize posterSize);
  void play();
  void pause();
  void setPosition(qint64 ms);

 Q_SIGNALS:
  void positionChanged(qint64 ms);
  void durationChanged(qint64 ms);
  void playbackStateChanged(QMediaPlayer::PlaybackState state);
  void mediaStatusChanged(QMediaPlayer::MediaStatus status);
  void resolutionChanged(QSize size);  // upright, as shown
  void errorOccurred(QString text);
  void posterReady(QImage image);

 private:
  QThread* thread_ = nullptr;
  PlayerWorker* worker_ = nullptr;
  StreamBufferDevice* device_ = nullptr;  // owned by the worker once handed over
};

}  // namespace zorva::mediaviews
