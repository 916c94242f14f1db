#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace zorva {

// The bytes of one media file as they arrive: filled on the window's thread
// by a download, read by a player's threads, which wait for bytes not yet
// there. Safe on any thread.
class StreamBuffer {
 public:
  enum class State { receiving, complete, failed };

  void append(const QByteArray& bytes);
  // The length the server announced (unknown: -1).
  void setExpectedSize(qint64 size);
  // The last byte is in (`ok`), or the transfer broke off.
  void finish(bool ok);
  // Wakes every waiting reader, so one that was cancelled can see it.
  void wakeReaders();

  State state() const;
  qint64 received() const;
  // The announced length, else what has arrived so far.
  qint64 size() const;
  // Up to `length` bytes from `position`. With `wait`, blocks until they are
  // there, the transfer ends or `cancelled` is set; -1 when the transfer
  // failed (or the read was cancelled) before `position`, 0 at the end of a
  // complete file.
  qint64 readAt(qint64 position, char* out, qint64 length, bool wait, const std::atomic_bool* cancelled = nullptr);
  // Every byte received (a copy that shares the storage).
  QByteArray bytes() const;
  // How many readers are blocked waiting for bytes right now.
  int waitingReaders() const;

 private:
  mutable QMutex mutex_;
  QWaitCondition arrived_;
  QByteArray data_;
  qint64 expected_ = -1;
  State state_ = State::receiving;
  int waiting_ = 0;
};

// A player's view of a stream buffer: random access, reads wait for bytes
// still on their way (never on the window's thread, which fills the buffer:
// there a read takes only what is there).
class StreamBufferDevice : public QIODevice {
  Q_OBJECT
 public:
  explicit StreamBufferDevice(std::shared_ptr<StreamBuffer> buffer, QObject* parent = nullptr);
  // From any thread: reads stop waiting and fail past the bytes held. For a
  // player being closed while it waits; other readers of the buffer go on.
  void cancel();
  bool isSequential() const override { return false; }
  qint64 size() const override;
  bool atEnd() const override;
  qint64 bytesAvailable() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<StreamBuffer> buffer_;
  std::atomic_bool cancelled_{false};
};

// One GET of a media file into a stream buffer, on the window's thread. It
// gives up when no byte has moved for `idle` (a slow download that keeps
// moving goes on), on a reply outside 2xx, and past `maxBytes`; with
// `prefixOnly` it asks for the first `maxBytes` only and ends well there.
class MediaDownload : public QObject {
  Q_OBJECT
 public:
  struct Options {
    std::chrono::milliseconds idle{30000};
    qint64 maxBytes = 0;  // zero: no cap
    bool prefixOnly = false;
  };
  MediaDownload(QNetworkAccessManager& network, const QUrl& url, Options options, QObject* parent = nullptr);
  ~MediaDownload() override;
  const std::shared_ptr<StreamBuffer>& buffer() const { return buffer_; }
  // Stops the transfer; the buffer ends as failed.
  void cancel();
  // Why it failed, for the log (empty when it did not).
  QString errorText() const { return error_; }
  // The reply's HTTP status (0 before one came, or when none did).
  int status() const { return status_; }

 Q_SIGNALS:
  void progress(qint64 received, qint64 expected);
  void finished(bool ok);

 private:
  void onMetaData();
  void onReadyRead();
  void onFinished();
  void fail(const QString& why);
  void end(bool ok);

  Options options_;
  std::shared_ptr<StreamBuffer> buffer_ = std::make_shared<StreamBuffer>();
  QPointer<QNetworkReply> reply_;
  QTimer idle_;
  QString error_;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace zorva
