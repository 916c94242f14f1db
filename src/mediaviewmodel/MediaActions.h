#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include "media/CachedImage.h"
#include "media/ImageSaver.h"

#include <QPointer>

#include <functional>

#include <qcoro/qcorotask.h>

namespace zorva {

// The context-menu actions of an image or video in the chat and the media
// section: copy, save into Downloads or to a picked path, copy the link, edit
// or animate in the composer. Results come back as `finished` with the saved
// path or a Russian error text, so a view can show them. A picture is copied
// and saved whole: it is loaded through the view's store first (memory, disk,
// then network), never taken from the view's scaled copy, and saved as the
// file it came as where the store has that.
class MediaActions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  static inline const QString loadFailedText = QStringLiteral("Не удалось загрузить изображение");

  explicit MediaActions(QObject* parent = nullptr) : QObject(parent) {}
  bool busy() const { return busy_; }

  // `picture` is the view's CachedImage: its link, store and whether a local file may be read.
  Q_INVOKABLE void copyImage(QObject* picture);
  Q_INVOKABLE void copyLink(const QUrl& url);
  // The link exactly as the service gave it, as plain text (even when it is no valid address).
  Q_INVOKABLE void copyLinkText(const QString& link);
  Q_INVOKABLE void saveImageToDownloads(QObject* picture);
  Q_INVOKABLE void saveImageAs(QObject* picture, const QString& path);
  // Puts a picture on the clipboard: the image, and its file's bytes under
  // their own type (PNG bytes made from the image when it has no PNG file).
  static QCoro::Task<void> copyToClipboard(ImageStore::Picture picture);
  Q_INVOKABLE void saveVideoToDownloads(const QUrl& url, bool allowLocalFile = false);
  Q_INVOKABLE void saveVideoAs(const QUrl& url, const QString& path, bool allowLocalFile = false);
  // Makes the picture the composer's image to edit, with the edit or animate prompt.
  Q_INVOKABLE static void edit(QObject* chatViewModel, const QUrl& url, bool animate);
  // The name a save dialog suggests for a video link.
  Q_INVOKABLE static QString videoFileName(const QUrl& url);

 Q_SIGNALS:
  void busyChanged();
  void finished(bool ok, const QString& path, const QString& error);

 private:
  QCoro::Task<void> track(QCoro::Task<SaveOutcome> job);
  // What a save or copy of `picture` does with the whole picture once loaded.
  using PictureJob = std::function<QCoro::Task<SaveOutcome>(ImageStore::Picture)>;
  void withPicture(QObject* picture, PictureJob job);
  QCoro::Task<SaveOutcome> loadThen(QPointer<CachedImage> picture, PictureJob job);
  bool busy_ = false;
};

}  // namespace zorva
