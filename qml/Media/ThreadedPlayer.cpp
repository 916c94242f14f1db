/*
 * Runs a QMediaPlayer on a thread of its own behind an object that stays on the caller's thread.
 * ThreadedPlayer posts each command to a PlayerWorker, which runs them in the order they were
 * posted; the worker's signals come back as queued calls. A source has to be set before play,
 * pause or seek, because the worker drops those while it has no player. Closing is posted too, as
 * the last command, and a routine run at application exit waits for threads still ending.
 */
#include "ThreadedPlayer.h"

#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "media/MediaStream.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMutex>
#include <QMediaMetaData>
#include <QThread>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoSink>

namespace zorva::mediaviews {

// Lives on the player's thread; everything it does happens there.
class PlayerWorker : public QObject {
  Q_OBJECT
 public:
  // The sink is a child of the worker, so moveToThread() takes it along. The player is left for
  // ensurePlayer(), which already runs on the new thread.
  explicit PlayerWorker(bool withAudio) : withAudio_(withAudio), sink_(new QVideoSink(this)) {
    connect(sink_, &QVideoSink::videoFrameChanged, this, &PlayerWorker::onPosterFrame);
  }
  // Frames land here, on the player's side; views are fed from it by queued
  // calls, so a view that goes away is never written to.
  QVideoSink* frames() const { return sink_; }
  // Runs on the player's thread, from the call posted by ~ThreadedPlayer. Neither the player nor
  // the device has a parent, so both are deleted by hand.
  ~PlayerWorker() override {
    // The player goes before the device it reads.
    delete player_;
    delete device_;
  }

  void openFile(const QString& path) {
    ensurePlayer();
    player_->setSource(QUrl::fromLocalFile(path));
  }
  void openStream(StreamBufferDevice* device, const QString& name) {
    ensurePlayer();
    device_ = device;
    // Unbuffered keeps QIODevice from putting a read buffer of its own on top of the stream's.
    device_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    player_->setSourceDevice(device_, QUrl(name));
  }
  // Should be set before the source has loaded: the LoadedMedia status is what starts playback for
  // a poster. A size set later waits until play() brings a frame.
  void capturePoster(QSize size) { posterSize_ = size; }
  void play() {
    if (player_) player_->play();
  }
  void pause() {
    if (player_) player_->pause();
  }
  void setPosition(qint64 ms) {
    if (player_) player_->setPosition(ms);
  }

 Q_SIGNALS:
  void positionChanged(qint64 ms);
  void durationChanged(qint64 ms);
  void playbackStateChanged(QMediaPlayer::PlaybackState state);
  void mediaStatusChanged(QMediaPlayer::MediaStatus status);
  void resolutionChanged(QSize size);
  void errorOccurred(QString text);
  void posterReady(QImage image);

 private:
  void ensurePlayer() {
    if (player_) return;
    player_ = new QMediaPlayer;
    player_->setVideoSink(sink_);
    // The audio output is a child of the player and goes with it. Without one, the player runs
    // silently.
    if (withAudio_) player_->setAudioOutput(new QAudioOutput(player_));
    connect(player_, &QMediaPlayer::positionChanged, this, &PlayerWorker::positionChanged);
    connect(player_, &QMediaPlayer::durationChanged, this, &PlayerWorker::durationChanged);
    connect(player_, &QMediaPlayer::playbackStateChanged, this, &PlayerWorker::playbackStateChanged);
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { Q_EMIT errorOccurred(text); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::LoadedMedia) {
        const QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
        if (size.isValid()) Q_EMIT resolutionChanged(size);
        if (posterSize_.isValid() && !posterTaken_) {
          // Near the start, not the very first frame (often black).
          player_->setPosition(100);
          // Playing is what makes the player deliver a frame to the sink; onPosterFrame() stops it
          // again.
          player_->play();
        }
      }
      Q_EMIT mediaStatusChanged(status);
    });
  }

  // Called for every frame, in normal playback too, where posterSize_ is still the invalid default
  // and the call returns at once. A frame that cannot be converted leaves posterTaken_ unset, so
  // the next one is tried.
  void onPosterFrame(const QVideoFrame& frame) {
    if (!posterSize_.isValid() || posterTaken_ || !frame.isValid()) return;
    QImage image = frame.toImage();
    if (image.isNull()) return;
    posterTaken_ = true;
    // The frame comes as stored; a rotated recording is turned upright.
    const int angle = static_cast<int>(frame.rotationAngle());
    if (angle != 0) image = image.transformed(QTransform().rotate(angle));
    // Checked after the turn, so the limit applies to the turned picture: with a limit of 640x640,
    // 1080x1920 becomes 360x640. Smaller pictures are not enlarged.
    if (image.width() > posterSize_.width() || image.height() > posterSize_.height())
      image = image.scaled(posterSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    player_->stop();
    Q_EMIT posterReady(image);
  }

  bool withAudio_;
  QVideoSink* sink_;
  QMediaPlayer* player_ = nullptr;
  StreamBufferDevice* device_ = nullptr;
  QSize posterSize_;
  bool posterTaken_ = false;
};

namespace {

// Players' threads still closing when the application object goes: it
// waits for them (the window is gone by then), so no player outlives the
// media backend it runs on.
QMutex liveThreadsLock;
// Guarded by liveThreadsLock. The pointers are weak because a finished thread deletes itself.
QList<QPointer<QThread>> liveThreads;

void waitForPlayerThreads() {
  QList<QPointer<QThread>> threads;
  {
    // The list is taken out under the lock and waited on without it. Each thread gets up to three
    // seconds, so a stuck one delays the exit but cannot block it.
    QMutexLocker lock(&liveThreadsLock);
    threads.swap(liveThreads);
  }
  for (const QPointer<QThread>& thread : threads)
    if (thread) thread->wait(3000);
}

void registerPlayerThread(QThread* thread) {
  // A static local is initialised once, so the routine is added once however many players are
  // made.
  static const bool routineAdded = [] {
    qAddPostRoutine(waitForPlayerThreads);
    return true;
  }();
  Q_UNUSED(routineAdded);
  QMutexLocker lock(&liveThreadsLock);
  liveThreads.removeAll(nullptr);
  liveThreads.append(thread);
}

}  // namespace

VideoSource videoSourceFor(const QUrl& url, bool allowLocalFile) {
  VideoSource source;
  if (allowLocalFile && url.isLocalFile()) {
    source.localPath = url.toLocalFile();
  } else if (isWebLink(url)) {
    // A cached copy wins over the network; an empty path means there is none, and the caller must
    // stream.
    source.localPath = MediaFileCache::shared().cachedFilePath(url);
    source.fromWeb = source.localPath.isEmpty();
  }
  return source;
}

ThreadedPlayer::ThreadedPlayer(bool withAudio, QObject* parent) : QObject(parent) {
  // Thread and worker have no parent: both must outlive this object, and an object with a parent
  // cannot be moved to another thread.
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("MediaPlayer"));
  worker_ = new PlayerWorker(withAudio);
  worker_->moveToThread(thread_);
  QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
  connect(worker_, &PlayerWorker::positionChanged, this, &ThreadedPlayer::positionChanged);
  connect(worker_, &PlayerWorker::durationChanged, this, &ThreadedPlayer::durationChanged);
  connect(worker_, &PlayerWorker::playbackStateChanged, this, &ThreadedPlayer::playbackStateChanged);
  connect(worker_, &PlayerWorker::mediaStatusChanged, this, &ThreadedPlayer::mediaStatusChanged);
  connect(worker_, &PlayerWorker::resolutionChanged, this, &ThreadedPlayer::resolutionChanged);
  connect(worker_, &PlayerWorker::errorOccurred, this, &ThreadedPlayer::errorOccurred);
  connect(worker_, &PlayerWorker::posterReady, this, &ThreadedPlayer::posterReady);
  registerPlayerThread(thread_);
  thread_->start();
}

ThreadedPlayer::~ThreadedPlayer() {
  // A read waiting for bytes returns at once, so the player can close.
  if (device_) device_->cancel();
  // Copies, because this object is gone by the time the posted call runs. That call comes after
  // any openStream() still waiting, so the worker owns the device before it is deleted.
  PlayerWorker* worker = worker_;
  QThread* thread = thread_;
  worker->disconnect(this);
  QMetaObject::invokeMethod(worker, [worker, thread] {
    delete worker;
    thread->quit();
  });
}

void ThreadedPlayer::setLocalFile(const QString& path) {
  QMetaObject::invokeMethod(worker_, [w = worker_, path] { w->openFile(path); });
}

void ThreadedPlayer::setStream(std::shared_ptr<StreamBuffer> buffer, const QString& name) {
  if (device_) return;  // one source per player
  device_ = new StreamBufferDevice(std::move(buffer));
  // Moved from here because an object can only be pushed away by the thread it lives on. The
  // pointer is kept just so the destructor can cancel a waiting read.
  device_->moveToThread(thread_);
  QMetaObject::invokeMethod(worker_, [w = worker_, d = device_, name] { w->openStream(d, name); });
}

void ThreadedPlayer::setVideoSink(QVideoSink* sink) {
  // With the sink as the receiver, frames are queued to its thread and the connection ends when it
  // is destroyed.
  if (sink) connect(worker_->frames(), &QVideoSink::videoFrameChanged, sink, &QVideoSink::setVideoFrame);
}

void ThreadedPlayer::capturePoster(QSize posterSize) {
  QMetaObject::invokeMethod(worker_, [w = worker_, posterSize] { w->capturePoster(posterSize); });
}

void ThreadedPlayer::play() {
  QMetaObject::invokeMethod(worker_, [w = worker_] { w->play(); });
}

void ThreadedPlayer::pause() {
  QMetaObject::invokeMethod(worker_, [w = worker_] { w->pause(); });
}

void ThreadedPlayer::setPosition(qint64 ms) {
  QMetaObject::invokeMethod(worker_, [w = worker_, ms] { w->setPosition(ms); });
}

}  // namespace zorva::mediaviews

#include "ThreadedPlayer.moc"
