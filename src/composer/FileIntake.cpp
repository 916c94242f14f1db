#include "composer/FileIntake.h"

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

#include <algorithm>

namespace zorva {

namespace {

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Runs `work` on the pool and `done` with its result on the thread of `context`.
template <typename Result>
void offThread(QObject* context, std::function<Result()> work, std::function<void(Result)> done) {
  QPointer<QObject> target(context);
  QThreadPool::globalInstance()->start([target, work = std::move(work), done = std::move(done)] {
    Result result = work();
    if (!target) return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, done, result = std::move(result)] {
          if (target) done(result);
        },
        Qt::QueuedConnection);
  });
}

QString pngFileName() { return QStringLiteral("paste_") + newUuid() + QStringLiteral(".png"); }

}  // namespace

// One offered file after its check and, when accepted, its copy.
struct StagedIntake {
  QString name;
  std::optional<QString> path;  // the staged copy (or the file itself when already staged)
  bool copied = false;          // `path` is a copy made for this attachment
  qint64 size = 0;
  QString mimeType;
  QString refusal;  // why it was not taken; empty when taken
};

namespace {

const QString pictureNotSaved = QStringLiteral("Не удалось сохранить перетащенное изображение");

QString notAttachedText(const QString& name) {
  return QStringLiteral("Не удалось прикрепить файл «") + name + QStringLiteral("»");
}

// The view model's verdict on a file of this name and size; a refusal's
// message goes into `out`.
bool accepts(StagedIntake& out, qint64 size, bool allowMedia) {
  out.size = size;
  out.mimeType = SupportedFileTypes::preferredMIMEType(out.name);
  const FileValidationResult verdict = SupportedFileTypes::validateFile(out.name, size, out.mimeType, allowMedia);
  if (!verdict.isValid()) out.refusal = verdict.errorMessage().value_or(QString());
  return verdict.isValid();
}

// Checks a file the way the chat view model will (type and size, for the
// model chosen when it was offered) before a single byte is copied, so a
// refused file, a folder or a multi-gigabyte drop costs no copy. On the pool.
StagedIntake checkAndStage(const QString& name, const QString& path, bool allowMedia, bool logDrop) {
  StagedIntake out;
  out.name = name;
  const QFileInfo info(path);
  if (logDrop)
    logLine(QStringLiteral("[Drop] addDroppedFile: ") + path + QStringLiteral(", exists: ") +
            (info.exists() ? QStringLiteral("true") : QStringLiteral("false")));
  if (!info.isFile()) {
    out.refusal = notAttachedText(name);
    return out;
  }
  if (!accepts(out, info.size(), allowMedia)) return out;
  // A file dropped back from an earlier drop or paste needs no second copy.
  if (staging::stagedFile(QUrl::fromLocalFile(path))) {
    out.path = path;
    return out;
  }
  out.path = staging::copyFile(path, name);
  out.copied = out.path.has_value();
  if (!out.path) out.refusal = notAttachedText(name);
  return out;
}

// Dropped picture bytes (or a dropped picture, encoded as PNG), checked as
// a file of that name and written to the staging folder only when accepted.
StagedIntake checkAndStageData(const QString& name, QByteArray bytes, const QImage& image, bool allowMedia) {
  StagedIntake out;
  out.name = name;
  if (bytes.isEmpty()) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) bytes.clear();
  }
  if (bytes.isEmpty()) {
    out.refusal = pictureNotSaved;
    return out;
  }
  if (!accepts(out, bytes.size(), allowMedia)) return out;
  out.path = staging::writeData(bytes, name);
  out.copied = out.path.has_value();
  if (!out.path) {
    logLine(QStringLiteral("[Drop] Failed to save dropped image data: ") + name);
    out.refusal = pictureNotSaved;
  }
  return out;
}

}  // namespace

FileIntake::FileIntake(ChatViewModel& chat, QObject* parent) : QObject(parent), chat_(&chat) {}

QString FileIntake::imageFormatOf(const QStringList& formats) {
  for (const QString& wanted : {QStringLiteral("image/png"), QStringLiteral("image/jpeg")})
    if (formats.contains(wanted)) return wanted;
  for (const QString& f : formats)
    if (f.startsWith(QLatin1String("image/"))) return f;
  return {};
}

void FileIntake::jobStarted() { ++running_; }

void FileIntake::jobEnded() {
  if (--running_ == 0) Q_EMIT idle();
}

void FileIntake::refuse(const QString& message) {
  logLine(QStringLiteral("[Drop] Refused: ") + message);
  if (chat_) chat_->showFileValidationError(message);
}

void FileIntake::deliver(const QList<StagedIntake>& intakes, const QStringList& earlierRefusals, Source source) {
  QStringList messages = earlierRefusals;
  for (const StagedIntake& in : intakes) {
    if (!in.path) {
      if (source == Source::picker)
        logLine(QStringLiteral("❌ [AttachmentSheet] Error processing file: ") + staging::safeFileName(in.name));
      else
        logLine(QStringLiteral("[Drop] Not attached: ") + staging::safeFileName(in.name));
      messages << in.refusal;
      continue;
    }
    // The view model checks once more (the model may have changed since);
    // a copy it refuses goes at once.
    if (!chat_ || !chat_->addFileAttachment(in.name, in.size, in.mimeType, QUrl::fromLocalFile(*in.path))) {
      if (in.copied) staging::discard(*in.path);
      if (chat_ && chat_->fileValidationError()) messages << *chat_->fileValidationError();
      continue;
    }
    Q_EMIT fileAdded();
    if (source == Source::picker)
      logLine(QStringLiteral("📄 [AttachmentSheet] Added file: ") + in.name + QStringLiteral(", size: ") +
              QString::number(in.size));
  }
  // After the attachments, which clear the message line: a refused file
  // keeps its message even when a later file of the batch is taken.
  if (!messages.isEmpty()) refuse(messages.last());
}

bool FileIntake::attachFiles(const QList<QUrl>& urls, Source source) {
  // Local files only: links to elsewhere are not fetched.
  QList<QPair<QString, QString>> files;  // name, path
  QStringList refusals;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) {
      refusals << QStringLiteral("Можно прикрепить только файлы с этого компьютера");
      continue;
    }
    // A folder is refused at once (its contents would be a guess); every
    // other check waits for the pool.
    const QFileInfo info(url.toLocalFile());
    if (info.isDir()) {
      refusals << QStringLiteral("Папку «") + info.fileName() + QStringLiteral("» нельзя прикрепить: выберите файлы");
      continue;
    }
    files.append({info.fileName(), info.filePath()});
  }
  if (files.isEmpty()) {
    if (!refusals.isEmpty()) refuse(refusals.last());
    return false;
  }
  const bool allowMedia = chat_ && chat_->allowsMediaAttachments();
  const bool logDrop = source == Source::drop;
  jobStarted();
  offThread<QList<StagedIntake>>(
      this,
      [files, allowMedia, logDrop] {
        QList<StagedIntake> out;
        for (const auto& [name, path] : files) out.append(checkAndStage(name, path, allowMedia, logDrop));
        return out;
      },
      [this, refusals, source](const QList<StagedIntake>& intakes) {
        deliver(intakes, refusals, source);
        jobEnded();
      });
  return true;
}

bool FileIntake::handleDrop(const QMimeData& data) {
  QStringList types = data.formats();
  logLine(QStringLiteral("[Drop] Provider types: [\"") + types.join(QStringLiteral("\", \"")) +
          QStringLiteral("\"]"));

  // Files from this computer first; then picture data, which a picture
  // dragged from a web page brings beside its link; links alone are refused.
  const QString format = imageFormatOf(types);
  const bool hasPicture = !format.isEmpty() || data.hasImage();
  if (data.hasUrls()) {
    const QList<QUrl> urls = data.urls();
    const bool anyLocal = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& u) { return u.isLocalFile(); });
    if (anyLocal || !hasPicture) return attachFiles(urls, Source::drop);
  }

  const QByteArray bytes = format.isEmpty() ? QByteArray() : data.data(format);
  QString extension;
  if (!bytes.isEmpty()) {
    extension = QMimeDatabase().mimeTypeForName(format).preferredSuffix();
    if (extension.isEmpty()) extension = format == QLatin1String("image/jpeg") ? QStringLiteral("jpg") : QStringLiteral("png");
  }
  QImage image;
  if (bytes.isEmpty() && data.hasImage()) image = qvariant_cast<QImage>(data.imageData());
  if (bytes.isEmpty() && image.isNull()) return false;

  const QString name = QStringLiteral("dropped-") + newUuid() + QLatin1Char('.') +
                       (bytes.isEmpty() ? QStringLiteral("png") : extension);
  const bool allowMedia = chat_ && chat_->allowsMediaAttachments();
  jobStarted();
  offThread<QList<StagedIntake>>(
      this,
      [bytes, image, name, allowMedia] { return QList<StagedIntake>{checkAndStageData(name, bytes, image, allowMedia)}; },
      [this](const QList<StagedIntake>& intakes) {
        deliver(intakes, {}, Source::drop);
        jobEnded();
      });
  return true;
}

bool FileIntake::handlePaste(const QMimeData& data) {
  const bool hasImage = data.hasImage() || data.hasFormat(QStringLiteral("image/png")) ||
                        data.hasFormat(QStringLiteral("image/tiff"));
  if (!hasImage) return false;
  // A text paste always wins, even with an image beside it.
  if (data.hasText()) return false;
  if (!chat_ || chat_->pendingEditImageUrl()) return false;

  QImage image = qvariant_cast<QImage>(data.imageData());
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
        if (path && (!chat_ || chat_->pendingEditImageUrl())) {
          // The window went, or another picture took the place meanwhile.
          staging::discard(*path);
        } else if (path) {
          // The text typed so far stays: the picture comes beside it.
          chat_->setPastedEditImage(QUrl::fromLocalFile(*path).toString());
          logLine(QStringLiteral("📋 [HomeView] Pasted image from clipboard: ") + name);
        } else if (chat_) {
          logLine(QStringLiteral("❌ [HomeView] Could not store the pasted image"));
          chat_->showFileValidationError(QStringLiteral("Не удалось вставить изображение"));
        }
        jobEnded();
      });
  return true;
}

PasteKeyMonitor::PasteKeyMonitor(std::function<bool(const QMimeData&)> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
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
