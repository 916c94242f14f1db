#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include "media/ImageSaver.h"

#include <qcoro/qcorotask.h>

namespace zorva {

// The context-menu actions of an image or video in the chat: copy, save into
// Downloads or to a picked path, copy the link, edit or animate in the
// composer. Results come back as `finished` with the saved path or a Russian
// error text, so a view can show them.
class MediaActions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  explicit MediaActions(QObject* parent = nullptr) : QObject(parent) {}
  bool busy() const { return busy_; }

  Q_INVOKABLE void copyImage(const QImage& image);
  Q_INVOKABLE void copyLink(const QUrl& url);
  // The link exactly as the service gave it, as plain text (even when it is no valid address).
  Q_INVOKABLE void copyLinkText(const QString& link);
  Q_INVOKABLE void saveImageToDownloads(const QImage& image, const QUrl& url);
  Q_INVOKABLE void saveImageAs(const QImage& image, const QString& path);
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
  bool busy_ = false;
};

}  // namespace zorva
