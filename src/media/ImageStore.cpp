/*
 * Answers a link with a picture from the nearest place that has it: memory, a file in the cache
 * folder, then the network or a permitted local file. load() tries memory and then a running
 * Flight before it calls fetch(); loadPicture() also wants the file's bytes, so it looks on disk
 * even when memory holds the picture. fetch() registers a Flight for others to join and passes
 * newly obtained pictures to keep(), which fills memory and starts writeToDisk(). The background
 * lambdas work on captured copies, and the maps and counters are changed only outside them.
 */
#include "media/ImageStore.h"

#include "platform/Background.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSemaphore>
#include <QNetworkAccessManager>

#include <qcoro/qcorosignal.h>

namespace zorva {

bool isWebLink(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  // The host test turns down links such as "http:picture.png", which have a web scheme but name no
  // server.
  return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// ---- memory tier ----

QImage ImageMemoryCache::object(const QString& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  // order_ runs from least to most recently used, so moving the key to the end keeps it from the
  // front, where trim() evicts.
  order_.removeOne(key);
  order_.append(key);
  return it->image;
}

void ImageMemoryCache::insert(const QString& key, const QImage& image, qint64 cost) {
  // Replacing an entry first takes out its old cost and its place in order_. Otherwise the key
  // would stand there twice and its cost would be counted twice.
  if (auto it = entries_.find(key); it != entries_.end()) {
    totalCost_ -= it->cost;
    order_.removeOne(key);
  }
  entries_.insert(key, Entry{image, cost});
  order_.append(key);
  totalCost_ += cost;
  trim();
}

void ImageMemoryCache::setCost(const QString& key, qint64 cost) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  // Only the difference is added: going from 100 to 30 changes the total by -70.
  totalCost_ += cost - it->cost;
  it->cost = cost;
  trim();
}

void ImageMemoryCache::trim() {
  // With a cost limit of 100, entries of 60 and then 50 make 110, so the 60 goes and 50 stays. A
  // single entry above the limit is evicted too, even the one just inserted. entries_ and order_
  // must hold the same keys for the totals to stay right.
  while (!order_.isEmpty() && (entries_.size() > countLimit_ || totalCost_ > costLimit_)) {
    const QString oldest = order_.takeFirst();
    totalCost_ -= entries_.take(oldest).cost;
  }
}

void ImageMemoryCache::clear() {
  entries_.clear();
  order_.clear();
  totalCost_ = 0;
}

// ---- the store ----

// One load in flight: every caller of the same link waits for it.
class ImageStore::Flight : public QObject {
  Q_OBJECT
 public:
  QImage result;
  QByteArray bytes;
  // Lets a late joiner see that done() has already been sent; waiting for it then would never end.
  bool finished = false;
 Q_SIGNALS:
  void done();
};

// Says when a disk write has ended, so a reader of its file can wait for it.
class ImageStore::Writes : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  // Carries no path and is sent for every file, so a waiter has to check its own path again after
  // each signal.
  void finished();
};

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray jpeg(const QImage& image, int quality) {
  QByteArray out;
  QBuffer buffer(&out);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", quality)) return {};
  return out;
}

// Whole decodes of pictures larger than their bound run two at a time.
QSemaphore& wholeDecodes() {
  // One semaphore for the process, created on first use and shared by all stores.
  static QSemaphore permits(2);
  return permits;
}

}  // namespace

QImage decodeImage(const QByteArray& data, QSize maxPixelSize) {
  if (data.isEmpty()) return {};
  QByteArray copy = data;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  // Asks for the size without decoding the pixels. When the format cannot tell, the size is
  // invalid and the picture is read whole, then checked against the bound afterwards.
  QSize size = reader.size();
  // size() is the stored size, before the rotation that setAutoTransform applies on reading. The
  // 90 degree bit is also part of the 270 degree value, so both turns swap the sides.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  const bool tooLarge = size.isValid() && (size.width() > maxPixelSize.width() || size.height() > maxPixelSize.height());
  if (!tooLarge) {
    QImage image = reader.read();
    if (image.isNull() || (image.width() <= maxPixelSize.width() && image.height() <= maxPixelSize.height())) return image;
    return image.scaled(maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // A picture stored as 6000x4000 with a quarter turn counts as 4000x6000; a 2048x2048 bound gives
  // 1365x2048. Scaling happens before the rotation, so the target is turned back to 2048x1365 for
  // the reader.
  QSize target = size.scaled(maxPixelSize, Qt::KeepAspectRatio);
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) target.transpose();
  if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
    reader.setScaledSize(target);
    return reader.read();
  }
  // Gives the permit back on both ways out, after the scaling as well. acquire() blocks the
  // calling thread while two other decodes are running.
  QSemaphoreReleaser permit(wholeDecodes(), 1);
  wholeDecodes().acquire();
  QImage whole = reader.read();
  if (whole.isNull()) return {};
  return whole.scaled(maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

qint64 imageCost(const QImage& image) { return image.isNull() ? 0 : image.sizeInBytes(); }

namespace {

// A picture kept in a file: decoded to fit `bound`, with the file's bytes
// beside it when they hold a picture (so a save writes them as they are).
ImageStore::Picture readPicture(const QString& path, QSize bound) {
  QByteArray data = readFile(path);
  QImage decoded = decodeImage(data, bound);
  // Bytes that do not decode are dropped, so a Picture from here never has bytes without an image.
  return {decoded, decoded.isNull() ? QByteArray() : data};
}

}  // namespace

// The members are initialised in the order of their declaration, with options_ first. The others
// must read options_, as the parameter has been moved from by then.
ImageStore::ImageStore(Options options)
    : options_(std::move(options)),
      folder_(options_.folderName),
      memory_(options_.countLimit, options_.costLimit),
      writes_(new Writes) {}

ImageStore::~ImageStore() {
  delete network_;
  delete writes_;
}

QCoro::Task<QImage> ImageStore::load(QUrl url, bool allowLocalFile) {
  const QString k = key(url);
  if (QImage hit = memory_.object(k); !hit.isNull()) co_return hit;
  if (auto it = inFlight_.find(k); it != inFlight_.end() && *it) {
    // A copy of the pointer, because the map entry may be gone after the wait. A joiner shares the
    // outcome as it is: if that fetch failed, it gets a null image and starts no fetch of its own.
    QPointer<Flight> flight = *it;
    if (!flight->finished) co_await qCoro(flight.data(), &Flight::done);
    co_return flight ? flight->result : QImage();
  }
  const Picture picture = co_await fetch(url, allowLocalFile);
  co_return picture.image;
}

QCoro::Task<ImageStore::Picture> ImageStore::loadPicture(QUrl url, bool allowLocalFile, bool useNetwork) {
  const QString k = key(url);
  if (auto it = inFlight_.find(k); it != inFlight_.end() && *it) {
    QPointer<Flight> flight = *it;
    if (!flight->finished) co_await qCoro(flight.data(), &Flight::done);
    // Unlike load(), a failed flight does not end the call: it goes on to the disk and, if
    // allowed, to a fetch of its own.
    if (flight && !flight->result.isNull()) co_return Picture{flight->result, flight->bytes};
  }
  if (options_.diskTier) {
    const QString path = diskPath(url);
    // A picture just fetched is still on its way to its file.
    while (writing_.contains(path)) co_await qCoro(writes_, &Writes::finished);
    // Holding the image keeps it available even if the memory tier evicts it during the disk read,
    // and it spares a second decode.
    QImage held = memory_.object(k);
    const QSize bound = options_.maxPixelSize;
    const bool decode = held.isNull();
    auto readDisk = [path, bound, decode]() -> Picture {
      const QByteArray bytes = readFile(path);
      if (decode) return {decodeImage(bytes, bound), bytes};
      // The picture is in memory: the bytes only need to be a picture.
      QByteArray copy = bytes;
      QBuffer buffer(&copy);
      buffer.open(QIODevice::ReadOnly);
      return {QImage(), QImageReader(&buffer).canRead() ? bytes : QByteArray()};
    };
    Picture found = co_await runInBackground(std::move(readDisk));
    if (!held.isNull()) co_return Picture{held, found.bytes};
    if (!found.image.isNull()) {
      memory_.insert(k, found.image, imageCost(found.image));
      co_return found;
    }
  } else if (QImage held = memory_.object(k); !held.isNull()) {
    co_return Picture{held, QByteArray()};
  }
  // fetch() is also the way to a local file, so `useNetwork` false stops that as well.
  if (!useNetwork) co_return Picture{};
  co_return co_await fetch(url, allowLocalFile);
}

QCoro::Task<ImageStore::Picture> ImageStore::fetch(QUrl url, bool allowLocalFile) {
  const QString k = key(url);
  // Registered before the first suspension, so a second caller joins this one.
  QPointer<Flight> flight = new Flight;
  inFlight_.insert(k, flight);
  QImage image;
  QByteArray bytes;
  const QSize bound = options_.maxPixelSize;
  if (options_.diskTier) {
    const QString path = diskPath(url);
    auto readDisk = [path, bound] { return readPicture(path, bound); };
    const Picture fromDisk = co_await runInBackground(std::move(readDisk));
    image = fromDisk.image;
    bytes = fromDisk.bytes;
    // Goes to memory only: keep() would write the same bytes back to the file they were just read
    // from.
    if (!image.isNull()) memory_.insert(k, image, imageCost(image));
  }
  if (!image.isNull()) {
    // Answered from disk.
  } else if (isWebLink(url)) {
    try {
      if (!network_) network_ = new QNetworkAccessManager();
      QNetworkRequest request(url);
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
      for (const auto& [name, value] : options_.headers) request.setRawHeader(name, value);
      const HttpResponse response = co_await sendHttp(*network_, request, "GET", {}, options_.limits);
      // Without requireSuccessStatus a 404 reply still counts if its body decodes as a picture.
      const bool statusOk = !options_.requireSuccessStatus || (response.status >= 200 && response.status < 300);
      if (statusOk) {
        const QByteArray body = response.body;
        auto decode = [body, bound] { return decodeImage(body, bound); };
        image = co_await runInBackground(std::move(decode));
        if (!image.isNull()) {
          // Set only after a successful decode, so a reply that is no picture is neither kept nor
          // handed to those waiting.
          bytes = body;
          keep(image, bytes, url);
        }
      }
    } catch (const std::exception& e) {
      logLine(u"❌ [%1] Failed to load image: %2", options_.logName, QString::fromUtf8(e.what()));
    }
  } else if (allowLocalFile && url.isLocalFile()) {
    const QString local = url.toLocalFile();
    auto readLocal = [local, bound] { return readPicture(local, bound); };
    const Picture fromFile = co_await runInBackground(std::move(readLocal));
    image = fromFile.image;
    if (image.isNull()) {
      logLine(u"❌ [%1] Failed to load image: cannot read %2", options_.logName, url.fileName());
    } else {
      bytes = fromFile.bytes;
      keep(image, bytes, url);
    }
  }
  // Any other scheme (file: from the service, data:, ftp:) is never fetched.
  inFlight_.remove(k);
  if (flight) {
    // The link is already out of inFlight_, so new callers no longer join. The results and
    // `finished` must be set before done() resumes the waiters, and deleteLater() leaves the
    // object alive while they read it.
    flight->result = image;
    flight->bytes = bytes;
    flight->finished = true;
    Q_EMIT flight->done();
    flight->deleteLater();
  }
  co_return Picture{image, bytes};
}

// The empty bytes make writeToDisk() encode the image as JPEG.
void ImageStore::set(const QImage& image, const QUrl& url) { keep(image, QByteArray(), url); }

void ImageStore::keep(const QImage& image, const QByteArray& bytes, const QUrl& url) {
  if (image.isNull()) return;
  const QString k = key(url);
  // Counted as the bytes it holds in memory, whatever its file weighs.
  memory_.insert(k, image, imageCost(image));
  // Not awaited: the task runs at once up to its first suspension, so the path is in writing_
  // before keep() returns and a following loadPicture() knows to wait.
  if (options_.diskTier) writeToDisk(image, bytes, diskPath(url));
}

QCoro::Task<void> ImageStore::writeToDisk(QImage image, QByteArray bytes, QString path) {
  ++pendingWrites_;
  ++writing_[path];
  const int quality = options_.diskJpegQuality;
  auto encodeAndWrite = [image, bytes, path, quality] {
    const QByteArray data = bytes.isEmpty() ? jpeg(image, quality) : bytes;
    if (data.isEmpty()) return;
    try {
      writeFileAtomically(path, data, ownerOnlyFile);
    } catch (const FileError&) {
      // The memory tier still holds the picture; the disk copy is a bonus.
    }
  };
  co_await runInBackground(std::move(encodeAndWrite));
  --pendingWrites_;
  // Two writes to one path count to 2: the first to end leaves 1 and the path stays marked, the
  // second removes it.
  if (--writing_[path] <= 0) writing_.remove(path);
  // Sent after the count has dropped, or a reader woken by it would still find its path in
  // writing_ and wait again.
  Q_EMIT writes_->finished();
}

void ImageStore::clearAll() {
  memory_.clear();
  if (options_.diskTier) folder_.clear();
}

}  // namespace zorva

#include "ImageStore.moc"
