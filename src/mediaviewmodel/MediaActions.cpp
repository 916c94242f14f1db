/*
 * Copies, saves and edits pictures and videos on request from a view. Picture actions first load
 * the whole picture through the view's own store, then copy it or hand it to a save job. Saves go
 * through track(), which raises the busy flag, waits for the outcome and reports it with
 * finished(); a picture copy reports only a failed load. Work goes on after the calling method
 * returns, so what is needed from a view is read before the wait.
 */
#include "mediaviewmodel/MediaActions.h"

#include "chatviewmodel/ChatViewModel.h"
#include "media/ImageSaver.h"
#include "mediaviewmodel/ImageViewer.h"
#include "platform/Background.h"
#include "platform/FileNames.h"
#include "platform/Log.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace zorva {

namespace {

// The whole picture behind a view, through the view's own store; a null
// image (and a log line) when it cannot be had.
QCoro::Task<ImageStore::Picture> loadWhole(QPointer<CachedImage> view) {
  // Link, store and the local-file permission are all read before the wait, since the view may be
  // destroyed while the picture loads.
  if (!view || view->url().isEmpty()) co_return ImageStore::Picture{};
  ImageStore& store = view->pictureStore();
  const QUrl url = view->url();
  const bool local = view->allowLocalFile();
  ImageStore::Picture picture = co_await store.loadPicture(url, local);
  if (picture.image.isNull()) logLine(QStringLiteral("❌ [MediaActions] The picture to copy or save could not be loaded"));
  co_return picture;
}

}  // namespace

// A file that is already PNG is offered with its own bytes; anything else, or a picture without
// bytes, is encoded from the decoded image in the background.
QCoro::Task<void> MediaActions::copyToClipboard(ImageStore::Picture picture) {
  if (picture.image.isNull()) co_return;
  const QString own = ImageSaver::pictureExtension(picture.bytes);
  QByteArray png = own == QLatin1String("png") ? picture.bytes : QByteArray();
  if (png.isEmpty()) {
    const QImage image = picture.image;
    auto encode = [image] { return ImageSaver::pngData(image); };
    png = co_await runInBackground(std::move(encode));
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) co_return;
  // Several forms are offered at once so the receiving program can choose. A JPEG, for example,
  // goes out as image data, as the encoded image/png and as its own bytes under image/jpeg, the
  // extension "jpg" being mapped to the registered type name.
  auto* mime = new QMimeData;
  mime->setImageData(picture.image);
  if (!png.isEmpty()) mime->setData(QStringLiteral("image/png"), png);
  // Its own file too, for a program that takes it as it is.
  if (!own.isEmpty() && own != QLatin1String("png"))
    mime->setData(QStringLiteral("image/") + (own == QLatin1String("jpg") ? QStringLiteral("jpeg") : own), picture.bytes);
  // The clipboard takes ownership of the object, so it must not be deleted or used after this.
  clipboard->setMimeData(mime);
}

void MediaActions::copyImage(QObject* picture) {
  // The lambda captures nothing and gets its pointers as parameters: parameters are kept in the
  // coroutine's frame, while captures would be gone with the temporary lambda at the first wait.
  [](QPointer<MediaActions> self, QPointer<CachedImage> view) -> QCoro::Task<void> {
    ImageStore::Picture whole = co_await loadWhole(view);
    if (whole.image.isNull()) {
      if (self) Q_EMIT self->finished(false, QString(), loadFailedText);
      co_return;
    }
    co_await copyToClipboard(std::move(whole));
  }(this, qobject_cast<CachedImage*>(picture));
}

void MediaActions::copyLink(const QUrl& url) {
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && url.isValid()) clipboard->setText(url.toString());
}

void MediaActions::copyLinkText(const QString& link) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(link);
}

void MediaActions::saveImageToDownloads(QObject* picture) {
  auto* view = qobject_cast<CachedImage*>(picture);
  // Read now, because the job runs after the load, when the view may no longer exist.
  const QUrl link = view ? view->url() : QUrl();
  withPicture(picture, [link](ImageStore::Picture whole) {
    return ImageSaver::savePictureToFolder(std::move(whole), link, ImageSaver::downloadsFolder());
  });
}

void MediaActions::saveImageAs(QObject* picture, const QString& path) {
  if (path.isEmpty()) return;
  withPicture(picture, [path](ImageStore::Picture whole) { return ImageSaver::savePictureAs(std::move(whole), path); });
}

void MediaActions::withPicture(QObject* picture, PictureJob job) {
  track(loadThen(qobject_cast<CachedImage*>(picture), std::move(job)));
}

// The job runs only with a picture in hand; a failed load becomes an outcome with an error, so
// track() reports it like a failed save.
QCoro::Task<SaveOutcome> MediaActions::loadThen(QPointer<CachedImage> picture, PictureJob job) {
  ImageStore::Picture whole = co_await loadWhole(picture);
  if (whole.image.isNull()) co_return SaveOutcome{QString(), loadFailedText};
  auto saving = job(std::move(whole));
  co_return co_await std::move(saving);
}

// The destination is given as a folder with an empty path here, and as a path with an empty folder
// in saveVideoAs().
void MediaActions::saveVideoToDownloads(const QUrl& url, bool allowLocalFile) {
  track(ImageSaver::saveRemoteFile(url, ImageSaver::downloadsFolder(), QString(), allowLocalFile));
}

void MediaActions::saveVideoAs(const QUrl& url, const QString& path, bool allowLocalFile) {
  if (path.isEmpty()) return;
  track(ImageSaver::saveRemoteFile(url, QString(), path, allowLocalFile));
}

void MediaActions::edit(QObject* chatViewModel, const QUrl& url, bool animate) {
  auto* vm = qobject_cast<ChatViewModel*>(chatViewModel);
  if (!vm || !url.isValid()) return;
  vm->setEditImage(url.toString(), animate ? ImageViewerController::animatePrompt : ImageViewerController::editPrompt);
}

QString MediaActions::videoFileName(const QUrl& url) {
  return filenames::safeName(url.fileName(), QStringLiteral("video.mp4"));
}

QCoro::Task<void> MediaActions::track(QCoro::Task<SaveOutcome> job) {
  QPointer<MediaActions> self(this);
  busy_ = true;
  Q_EMIT busyChanged();
  const SaveOutcome outcome = co_await std::move(job);
  if (!self) co_return;
  // The flag is lowered before finished() goes out, so a handler of that signal already sees the
  // actions as idle. If the object was destroyed during the wait, no signal is sent.
  busy_ = false;
  Q_EMIT busyChanged();
  Q_EMIT finished(outcome.ok(), outcome.path, outcome.error);
}

}  // namespace zorva
