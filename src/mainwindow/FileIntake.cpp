/*
 * Turns picked or dropped files, dropped image data and pasted images into staged files and hands
 * them to the chat view model. Each entry point first decides whether it takes the data, then
 * leaves the copying or PNG encoding to the thread pool, so a true result means taken, not yet
 * attached. Results come back as queued calls on the intake's thread, where the view model is
 * updated. A counter raised before each job and lowered after it gives the idle signal. The key
 * monitor at the end offers the clipboard to a handler when the paste shortcut is pressed.
 */
#include "mainwindow/FileIntake.h"

#include "chat/SupportedFileTypes.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "chatviewmodel/ChatViewModel.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <QWindow>

namespace zorva {

namespace {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Runs `work` on the pool and `done` with its result on the thread of `context`.
template <typename Result>
void offThread(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
  // Goes null when the context is destroyed; the result is then dropped and done is not called.
  QPointer<QObject> target(context);
  QThreadPool::globalInstance()->start([target, work = std::move(work), done = std::move(done)] {
    Result result = work();
    if (!target) return;
    // Queued, so done runs from the event loop of the context's thread and may touch objects that
    // live there.
    QMetaObject::invokeMethod(
        target.data(),
        [target, done, result = std::move(result)] {
          if (target) done(result);
        },
        Qt::QueuedConnection);
  });
}

// Whether `path` lies inside the staging folder already (a file dropped back
// from an earlier drop or paste needs no second copy).
bool isStaged(const QString& path) {
  // With no staging folder nothing counts as staged, and the caller goes on to try a copy.
  const auto dir = staging::directory();
  if (!dir) return false;
  // Canonical paths on both sides resolve links and dots. The closing slash keeps a sibling apart:
  // for a folder /a/stage, the file /a/stage2/x does not match.
  const QString folder = QDir(*dir).canonicalPath() + QLatin1Char('/');
  return QFileInfo(path).canonicalFilePath().startsWith(folder);
}

QString pngFileName() { return QStringLiteral("paste_") + newUuid() + QStringLiteral(".png"); }

}  // namespace

FileIntake::FileIntake(ChatViewModel& chat, QObject* parent) : QObject(parent), chat_(&chat) {}

// PNG is preferred, then JPEG, wherever they stand in the list; failing both, the first image type
// wins. From text/plain, image/webp, image/png the answer is image/png. An empty string means
// there is no image format.
QString FileIntake::imageFormatOf(const QStringList& formats) {
  for (const QString& wanted : {QStringLiteral("image/png"), QStringLiteral("image/jpeg")})
    if (formats.contains(wanted)) return wanted;
  for (const QString& f : formats)
    if (f.startsWith(QLatin1String("image/"))) return f;
  return {};
}

// Counts a job before it goes to the pool. With two jobs overlapping the count reaches 2, and idle
// waits for the second end.
void FileIntake::jobStarted() { ++running_; }

// Each way through a done handler must come here exactly once: a missed call would keep the count
// above zero and hold idle back for good.
void FileIntake::jobEnded() {
  if (--running_ == 0) Q_EMIT idle();
}

void FileIntake::refuse(const QString& message) {
  logLine(QStringLiteral("[Drop] Refused: ") + message);
  if (chat_) chat_->showFileValidationError(message);
}

// Returns the size of the staged file, or 0 without a chat. The size comes back even when the view
// model refused the file, so it does not tell whether the attachment was taken.
qint64 FileIntake::attachStaged(const QString& filename, const QString& path) {
  if (!chat_) return 0;
  const qint64 size = QFileInfo(path).size();
  chat_->addFileAttachment(filename, size, SupportedFileTypes::preferredMIMEType(filename), QUrl::fromLocalFile(path));
  Q_EMIT fileAdded();
  return size;
}

// True once a job for at least one local file has started, false when nothing is left to copy. In
// a mixed batch the good files go ahead and the refusals wait until the job ends.
bool FileIntake::attachFiles(const QList<QUrl>& urls, Source source) {
  const QString tag = source == Source::drop ? QStringLiteral("[Drop]") : QStringLiteral("[AttachmentSheet]");
  // Local files only; folders are not attached (their contents would be a
  // guess), links to elsewhere are not fetched.
  QList<QPair<QString, QString>> files;  // name, path
  QStringList refusals;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) {
      refusals << QStringLiteral("Можно прикрепить только файлы с этого компьютера");
      continue;
    }
    const QFileInfo info(url.toLocalFile());
    if (info.isDir()) {
      refusals << QStringLiteral("Папку «") + info.fileName() + QStringLiteral("» нельзя прикрепить: выберите файлы");
      continue;
    }
    files.append({info.fileName(), info.filePath()});
  }
  if (files.isEmpty()) {
    // One message is shown, the last: a link followed by a folder reports the folder.
    if (!refusals.isEmpty()) refuse(refusals.last());
    return false;
  }

  // The name is the one the user knows; the path is the staged file, empty when the copy failed.
  struct Staged {
    QString name;
    std::optional<QString> path;
  };
  jobStarted();
  offThread<QList<Staged>>(
      this,
      [files, tag] {
        QList<Staged> out;
        for (const auto& [name, path] : files) {
          if (tag == QLatin1String("[Drop]"))
            logLine(QStringLiteral("[Drop] addDroppedFile: ") + path + QStringLiteral(", exists: ") +
                    (QFileInfo::exists(path) ? QStringLiteral("true") : QStringLiteral("false")));
          if (isStaged(path)) {
            out.append({name, path});
            continue;
          }
          out.append({name, staging::copyFile(path, name)});
        }
        return out;
      },
      [this, refusals, tag](QList<Staged> staged) {
        // Earlier refusals go in first, so a failure found during the job comes after them and
        // wins the message line.
        QStringList messages = refusals;
        for (const Staged& s : staged) {
          if (s.path) {
            // A file the view model refuses keeps its message even when a
            // later file of the same batch is taken (which clears the line).
            const qsizetype before = chat_ ? chat_->pendingFileAttachments().size() : 0;
            const qint64 size = attachStaged(s.name, *s.path);
            if (tag == QLatin1String("[AttachmentSheet]"))
              logLine(QStringLiteral("📄 [AttachmentSheet] Added file: ") + s.name + QStringLiteral(", size: ") +
                      QString::number(size));
            // An unchanged count together with an error marks a refusal: 2 files pending before
            // and 2 after means this one was not taken.
            if (chat_ && chat_->pendingFileAttachments().size() == before && chat_->fileValidationError())
              messages << *chat_->fileValidationError();
          } else {
            if (tag == QLatin1String("[AttachmentSheet]"))
              logLine(QStringLiteral("❌ [AttachmentSheet] Error processing file: the copy of ") + staging::safeFileName(s.name) +
                      QStringLiteral(" failed"));
            else
              logLine(QStringLiteral("[Drop] Copy failed: ") + staging::safeFileName(s.name));
            messages << QStringLiteral("Не удалось прикрепить файл «") + s.name + QStringLiteral("»");
          }
        }
        // After the attachments, which clear the message line.
        if (!messages.isEmpty()) refuse(messages.last());
        // Comes last, so a listener to idle finds the attachments and the message in place.
        jobEnded();
      });
  return true;
}

bool FileIntake::handleDrop(const QMimeData& data) {
  QStringList types = data.formats();
  logLine(QStringLiteral("[Drop] Provider types: [\"") + types.join(QStringLiteral("\", \"")) +
          QStringLiteral("\"]"));

  // URLs decide alone: when all of them are refused the drop ends here, and image data beside them
  // is not looked at.
  if (data.hasUrls()) return attachFiles(data.urls(), Source::drop);

  const QString format = imageFormatOf(types);
  QByteArray bytes = format.isEmpty() ? QByteArray() : data.data(format);
  QString extension;
  if (!bytes.isEmpty()) {
    extension = QMimeDatabase().mimeTypeForName(format).preferredSuffix();
    if (extension.isEmpty()) extension = format == QLatin1String("image/jpeg") ? QStringLiteral("jpg") : QStringLiteral("png");
  }
  // The decoded image is a fallback for drops without encoded bytes. Bytes that did arrive are
  // stored as they are, in their own format.
  QImage image;
  if (bytes.isEmpty() && data.hasImage()) image = qvariant_cast<QImage>(data.imageData());
  if (bytes.isEmpty() && image.isNull()) return false;

  const QString name = QStringLiteral("dropped-") + newUuid() + QLatin1Char('.') +
                       (bytes.isEmpty() ? QStringLiteral("png") : extension);
  jobStarted();
  offThread<std::optional<QString>>(
      this,
      [bytes, image, name]() -> std::optional<QString> {
        QByteArray payload = bytes;
        // Empty bytes mean that just the decoded image was at hand; encoding it here keeps that
        // work off the calling thread.
        if (payload.isEmpty()) {
          QBuffer buffer(&payload);
          buffer.open(QIODevice::WriteOnly);
          if (!image.save(&buffer, "PNG")) return std::nullopt;
        }
        return staging::writeData(payload, name);
      },
      [this, name](std::optional<QString> path) {
        if (path) {
          attachStaged(name, *path);
        } else {
          logLine(QStringLiteral("[Drop] Failed to save dropped image data: ") + name);
          refuse(QStringLiteral("Не удалось сохранить перетащенное изображение"));
        }
        jobEnded();
      });
  return true;
}

// The key monitor returns this result from its event filter: true consumes the key press, false
// lets the paste go on to the focused item.
bool FileIntake::handlePaste(const QMimeData& data) {
  const bool hasImage = data.hasImage() || data.hasFormat(QStringLiteral("image/png")) ||
                        data.hasFormat(QStringLiteral("image/tiff"));
  if (!hasImage) return false;
  // A text paste always wins, even with an image beside it.
  if (data.hasText()) return false;
  // An edit image already waiting is not replaced by a second paste.
  if (!chat_ || chat_->pendingEditImageUrl()) return false;

  QImage image = qvariant_cast<QImage>(data.imageData());
  // The platform's decoded image was tried first; the raw PNG and then the raw TIFF follow, since
  // any of the three may have passed the test above.
  if (image.isNull()) image.loadFromData(data.data(QStringLiteral("image/png")));
  if (image.isNull()) image.loadFromData(data.data(QStringLiteral("image/tiff")));
  // An image that cannot be read is swallowed: nothing is attached.
  if (image.isNull()) return true;

  const QString name = pngFileName();
  jobStarted();
  offThread<std::optional<QString>>(
      this,
      [image, name]() -> std::optional<QString> {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return std::nullopt;
        return staging::writeData(png, name);
      },
      [this, name](std::optional<QString> path) {
        // The job is closed even when the chat has gone, which keeps the count balanced.
        if (!chat_) return jobEnded();
        if (path) {
          // Unlike a drop, a pasted picture becomes the chat's edit image and not a pending file
          // attachment.
          chat_->setEditImage(QUrl::fromLocalFile(*path).toString(), QString());
          logLine(QStringLiteral("📋 [HomeView] Pasted image from clipboard: ") + name);
        } else {
          logLine(QStringLiteral("❌ [HomeView] Could not store the pasted image"));
          chat_->showFileValidationError(QStringLiteral("Не удалось вставить изображение"));
        }
        jobEnded();
      });
  return true;
}

PasteKeyMonitor::PasteKeyMonitor(std::function<bool(const QMimeData&)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
  // A filter on the application object sees events before their receivers do.
  if (qApp) qApp->installEventFilter(this);
}

PasteKeyMonitor::~PasteKeyMonitor() {
  if (qApp) qApp->removeEventFilter(this);
}

bool PasteKeyMonitor::eventFilter(QObject* watched, QEvent* event) {
  // A key press reaches the window first and its focused item after: looking
  // at the window's copy decides once per press.
  if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!key->matches(QKeySequence::Paste)) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && handler_(*data);
}

}  // namespace zorva
