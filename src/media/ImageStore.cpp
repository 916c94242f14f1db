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
  return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// ---- memory tier ----

QImage ImageMemoryCache::object(const QString& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return {};
  order_.removeOne(key);
  order_.append(key);
  return it->image;
}

void ImageMemoryCache::insert(const QString& key, const QImage& image, qint64 cost) {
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
  totalCost_ += cost - it->cost;
  it->cost = cost;
  trim();
}

void ImageMemoryCache::trim() {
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
  bool finished = false;
 Q_SIGNALS:
  void done();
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
  QSize size = reader.size();
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  const bool tooLarge = size.isValid() && (size.width() > maxPixelSize.width() || size.height() > maxPixelSize.height());
  if (!tooLarge) {
    QImage image = reader.read();
    if (image.isNull() || (image.width() <= maxPixelSize.width() && image.height() <= maxPixelSize.height())) return image;
    return image.scaled(maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  QSize target = size.scaled(maxPixelSize, Qt::KeepAspectRatio);
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) target.transpose();
  if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
    reader.setScaledSize(target);
    return reader.read();
  }
  QSemaphoreReleaser permit(wholeDecodes(), 1);
  wholeDecodes().acquire();
  QImage whole = reader.read();
  if (whole.isNull()) return {};
  return whole.scaled(maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

qint64 imageCost(const QImage& image) { return image.isNull() ? 0 : image.sizeInBytes(); }

ImageStore::ImageStore(Options options)
    : options_(std::move(options)), folder_(options_.folderName), memory_(options_.countLimit, options_.costLimit) {}

ImageStore::~ImageStore() { delete network_; }

QCoro::Task<QImage> ImageStore::load(QUrl url, bool allowLocalFile) {
  const QString k = key(url);
  if (QImage hit = memory_.object(k); !hit.isNull()) co_return hit;
  if (auto it = inFlight_.find(k); it != inFlight_.end() && *it) {
    QPointer<Flight> flight = *it;
    if (!flight->finished) co_await qCoro(flight.data(), &Flight::done);
    co_return flight ? flight->result : QImage();
  }
  co_return co_await fetch(url, allowLocalFile);
}

QCoro::Task<QImage> ImageStore::fetch(QUrl url, bool allowLocalFile) {
  const QString k = key(url);
  // Registered before the first suspension, so a second caller joins this one.
  QPointer<Flight> flight = new Flight;
  inFlight_.insert(k, flight);
  QImage image;
  const QSize bound = options_.maxPixelSize;
  if (options_.diskTier) {
    const QString path = diskPath(url);
    auto readDisk = [path, bound] { return decodeImage(readFile(path), bound); };
    image = co_await runInBackground(std::move(readDisk));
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
      const bool statusOk = !options_.requireSuccessStatus || (response.status >= 200 && response.status < 300);
      if (statusOk) {
        const QByteArray body = response.body;
        auto decode = [body, bound] { return decodeImage(body, bound); };
        image = co_await runInBackground(std::move(decode));
        if (!image.isNull()) set(image, url);
      }
    } catch (const std::exception& e) {
      logLine(u"❌ [%1] Failed to load image: %2", options_.logName, QString::fromUtf8(e.what()));
    }
  } else if (allowLocalFile && url.isLocalFile()) {
    const QString local = url.toLocalFile();
    auto readLocal = [local, bound] { return decodeImage(readFile(local), bound); };
    image = co_await runInBackground(std::move(readLocal));
    if (image.isNull()) {
      logLine(u"❌ [%1] Failed to load image: cannot read %2", options_.logName, url.fileName());
    } else {
      set(image, url);
    }
  }
  // Any other scheme (file: from the service, data:, ftp:) is never fetched.
  inFlight_.remove(k);
  if (flight) {
    flight->result = image;
    flight->finished = true;
    Q_EMIT flight->done();
    flight->deleteLater();
  }
  co_return image;
}

void ImageStore::set(const QImage& image, const QUrl& url) {
  if (image.isNull()) return;
  const QString k = key(url);
  // Counted as the bytes it holds in memory, whatever its file weighs.
  memory_.insert(k, image, imageCost(image));
  if (options_.diskTier) writeToDisk(image, diskPath(url));
}

QCoro::Task<void> ImageStore::writeToDisk(QImage image, QString path) {
  ++pendingWrites_;
  const int quality = options_.diskJpegQuality;
  auto encodeAndWrite = [image, path, quality] {
    const QByteArray data = jpeg(image, quality);
    if (data.isEmpty()) return;
    try {
      writeFileAtomically(path, data, ownerOnlyFile);
    } catch (const FileError&) {
      // The memory tier still holds the picture; the disk copy is a bonus.
    }
  };
  co_await runInBackground(std::move(encodeAndWrite));
  --pendingWrites_;
}

void ImageStore::clearAll() {
  memory_.clear();
  if (options_.diskTier) folder_.clear();
}

}  // namespace zorva

#include "ImageStore.moc"
