#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace zorva {

class ImageStore;

// One picture for a view, through one of the two image stores: the chat's
// (answers, attachments, the viewer) or the media section's. A memory hit
// shows at once; otherwise the view shows its placeholder until the load
// ends, and a failure tile when it ends without a picture. A load started
// for an earlier link never lands on a later one.
class CachedImage : public QObject {
  Q_OBJECT
  Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
  Q_PROPERTY(Store store READ store WRITE setStore NOTIFY urlChanged)
  // The user's own attachment: a local file may be read.
  Q_PROPERTY(bool allowLocalFile READ allowLocalFile WRITE setAllowLocalFile NOTIFY urlChanged)
  // The most the view shows, in device pixels: a larger picture is kept
  // scaled down to it (ratio kept). Empty: the store's picture as it is.
  Q_PROPERTY(QSize maxPixelSize READ maxPixelSize WRITE setMaxPixelSize NOTIFY urlChanged)
  Q_PROPERTY(QImage image READ image NOTIFY stateChanged)
  Q_PROPERTY(bool hasImage READ hasImage NOTIFY stateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
  Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY stateChanged)

 public:
  // Chat: answers, attachments, the viewer; Gallery: the media section;
  // Web: site icons and thumbnails of web searches.
  enum class Store { Chat, Gallery, Web };
  Q_ENUM(Store)

  explicit CachedImage(QObject* parent = nullptr) : QObject(parent) {}

  QUrl url() const { return url_; }
  void setUrl(const QUrl& url);
  Store store() const { return store_; }
  void setStore(Store store);
  bool allowLocalFile() const { return allowLocalFile_; }
  void setAllowLocalFile(bool allow);
  QSize maxPixelSize() const { return maxPixelSize_; }
  void setMaxPixelSize(const QSize& size);
  // The store's own picture when it still holds one (as large as the app
  // ever shows it: for the full-window viewer), else the view's.
  Q_INVOKABLE QImage largestImage() const;
  // The store this view loads through: copying and saving load the whole
  // picture from it (see ImageStore::loadPicture).
  ImageStore& pictureStore() const { return storeObject(); }
  QImage image() const { return image_; }
  bool hasImage() const { return !image_.isNull(); }
  bool isLoading() const { return isLoading_; }
  bool failed() const { return failed_; }
  // Width over height of the picture (0 without one).
  double aspectRatio() const { return image_.isNull() || image_.height() == 0 ? 0 : double(image_.width()) / image_.height(); }

  // Loads the picture unless it is already shown; after a failure it tries again.
  // Once asked, a later link loads by itself: a view whose row is updated in
  // place gets its new picture without asking again.
  Q_INVOKABLE void load();

 Q_SIGNALS:
  void urlChanged();
  void stateChanged();

 private:
  QCoro::Task<void> fetch(QUrl url, quint64 generation);
  QCoro::Task<void> show(QImage image, quint64 generation);
  ImageStore& storeObject() const;

  QUrl url_;
  Store store_ = Store::Chat;
  bool allowLocalFile_ = false;
  QSize maxPixelSize_;
  QImage image_;
  bool isLoading_ = false;
  bool failed_ = false;
  quint64 generation_ = 0;
  bool wanted_ = false;
};

}  // namespace zorva
