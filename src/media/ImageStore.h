#pragma once

#include "api/HttpTransfer.h"
#include "media/CacheFolder.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zorva {

// The memory tier of an image store: bounded by a number of images and a
// total cost; the least recently used entry goes first.
class ImageMemoryCache {
 public:
  ImageMemoryCache(int countLimit, qint64 costLimit) : countLimit_(countLimit), costLimit_(costLimit) {}
  // The image under `key` (now the most recently used), or a null image.
  QImage object(const QString& key);
  bool contains(const QString& key) const { return entries_.contains(key); }
  void insert(const QString& key, const QImage& image, qint64 cost);
  // Changes the cost of an entry that is still held; evicts when over the limit.
  void setCost(const QString& key, qint64 cost);
  void clear();
  int count() const { return static_cast<int>(entries_.size()); }
  qint64 totalCost() const { return totalCost_; }
  QList<QString> keysByAge() const { return order_; }  // oldest first

 private:
  void trim();
  struct Entry {
    QImage image;
    qint64 cost = 0;
  };
  int countLimit_;
  qint64 costLimit_;
  QHash<QString, Entry> entries_;
  QList<QString> order_;
  qint64 totalCost_ = 0;
};

// One process-wide image store: memory, then disk, then the network, with one
// fetch per link in flight however many views ask. Disk files are written in
// the background and atomically, so a reader never sees half a picture. A
// picture that came from the network or a local file is kept on disk as the
// bytes it came as (what a save writes); one handed over decoded is kept as JPEG.
class ImageStore {
 public:
  // A picture as large as the store keeps it, with the file it was decoded
  // from when the store has that (else empty bytes): what copying and saving
  // use, never a view's scaled copy.
  struct Picture {
    QImage image;
    QByteArray bytes;
  };

  struct Options {
    QString folderName;
    // The file name of a link inside the folder; must never be shared by two links.
    std::function<QString(const QUrl&)> fileName;
    int diskJpegQuality = 80;
    // Without a disk tier nothing is written and nothing read back from disk.
    bool diskTier = true;
    // Only 2xx replies count (else any reply whose body is a picture).
    bool requireSuccessStatus = false;
    QList<QPair<QByteArray, QByteArray>> headers;
    // A picture that trickles in slowly is still had; one that stalls is not.
    TransferLimits limits{std::chrono::milliseconds(30000), std::chrono::milliseconds(0), 64LL * 1024 * 1024};
    // Pictures are decoded to fit in this size (ratio kept): nothing the app
    // shows is larger, and a huge picture cannot take the memory.
    QSize maxPixelSize{2048, 2048};
    // The memory tier's bounds: a number of pictures and their decoded bytes.
    int countLimit = 100;
    qint64 costLimit = 100LL * 1024 * 1024;
    QString logName;  // the bracketed component name of failure lines
  };

  explicit ImageStore(Options options);
  ~ImageStore();

  // The picture of `url`, or a null image when it cannot be had. Links from
  // the service are fetched over http(s) only; a local file is read only when
  // `allowLocalFile` says it is the user's own attachment.
  QCoro::Task<QImage> load(QUrl url, bool allowLocalFile = false);
  // The picture of `url` with its file's bytes: a fetch in flight is joined,
  // then the disk's file (after its write in flight, if any), the memory
  // tier and last, unless `useNetwork` is false, the network. A null image
  // when it cannot be had.
  QCoro::Task<Picture> loadPicture(QUrl url, bool allowLocalFile = false, bool useNetwork = true);
  // Stores a picture in memory at once and on disk in the background.
  void set(const QImage& image, const QUrl& url);
  // The memory tier's picture of `url` (null when not held).
  QImage memoryImage(const QUrl& url) { return memory_.object(key(url)); }
  bool isLoading(const QUrl& url) const { return inFlight_.contains(key(url)); }
  int loadsInFlight() const { return static_cast<int>(inFlight_.size()); }
  // Disk writes started and not yet finished (tests wait for them).
  int pendingWrites() const { return pendingWrites_; }

  QString diskPath(const QUrl& url) const { return folder_.path() + QLatin1Char('/') + options_.fileName(url); }
  static QString key(const QUrl& url) { return url.toString(QUrl::FullyEncoded); }
  void clearAll();
  const CacheFolder& folder() const { return folder_; }
  ImageMemoryCache& memory() { return memory_; }
  const Options& options() const { return options_; }
  // For tests: a shorter idle time-out than a real network needs.
  void setTransferLimits(TransferLimits limits) { options_.limits = limits; }

 private:
  class Flight;
  class Writes;
  QCoro::Task<Picture> fetch(QUrl url, bool allowLocalFile);
  // Keeps a fetched picture: in memory, and its bytes as they came on disk.
  void keep(const QImage& image, const QByteArray& bytes, const QUrl& url);
  // Writes `bytes`, or when empty the JPEG of `image`, to the link's file.
  QCoro::Task<void> writeToDisk(QImage image, QByteArray bytes, QString path);

  Options options_;
  CacheFolder folder_;
  ImageMemoryCache memory_;
  QHash<QString, QPointer<Flight>> inFlight_;
  QNetworkAccessManager* network_ = nullptr;
  int pendingWrites_ = 0;
  // The files being written, each with how many writes it has on the way.
  QHash<QString, int> writing_;
  Writes* writes_;
};

// Whether a link may be fetched from the network: http and https only.
bool isWebLink(const QUrl& url);

// Decodes a picture scaled down to fit in `maxPixelSize` (ratio kept; a
// smaller picture keeps its size). Formats that cannot decode at a smaller
// size are decoded whole first, a few at a time across the process, so that
// several huge pictures arriving together cannot add up. Null when the bytes
// are no picture. Safe on any thread.
QImage decodeImage(const QByteArray& data, QSize maxPixelSize);
// The bytes a decoded picture holds in memory: what the memory tiers count.
qint64 imageCost(const QImage& image);

}  // namespace zorva
