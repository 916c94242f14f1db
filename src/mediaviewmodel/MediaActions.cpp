#include "mediaviewmodel/MediaActions.h"

#include "chatviewmodel/ChatViewModel.h"
#include "media/ImageSaver.h"
#include "mediaviewmodel/ImageViewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace zorva {

void MediaActions::copyImage(const QImage& image) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (image.isNull() || !clipboard) return;
  auto* mime = new QMimeData;
  mime->setImageData(image);
  const QByteArray png = ImageSaver::pngData(image);
  if (!png.isEmpty()) mime->setData(QStringLiteral("image/png"), png);
  clipboard->setMimeData(mime);
}

void MediaActions::copyLink(const QUrl& url) {
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard && url.isValid()) clipboard->setText(url.toString());
}

void MediaActions::copyLinkText(const QString& link) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(link);
}

void MediaActions::saveImageToDownloads(const QImage& image, const QUrl& url) {
  track(ImageSaver::saveImageToFolder(image, url, ImageSaver::downloadsFolder()));
}

void MediaActions::saveImageAs(const QImage& image, const QString& path) {
  if (path.isEmpty()) return;
  track(ImageSaver::saveImageAs(image, path));
}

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
  return ImageSaver::sanitizedBaseName(url.fileName(), QStringLiteral("video.mp4"));
}

QCoro::Task<void> MediaActions::track(QCoro::Task<SaveOutcome> job) {
  QPointer<MediaActions> self(this);
  busy_ = true;
  Q_EMIT busyChanged();
  const SaveOutcome outcome = co_await std::move(job);
  if (!self) co_return;
  busy_ = false;
  Q_EMIT busyChanged();
  Q_EMIT finished(outcome.ok(), outcome.path, outcome.error);
}

}  // namespace zorva
