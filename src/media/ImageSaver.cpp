/*
 * Turns pictures and links into files and answers each save with a SaveOutcome that holds either
 * the written path or a text for the user. The save methods work out a name or fetch the bytes
 * first, then encode and write in a lambda run by runInBackground, which works on captured copies
 * only. Saves into a folder create it, look for a free name and write, in that order, while a path
 * the user chose is written as given. A FileError is caught inside the lambda and becomes an
 * outcome, so it does not reach the awaiting caller.
 */
#include "media/ImageSaver.h"

#include "api/HttpTransfer.h"
#include "designsystem/ImageData.h"
#include "media/ImageStore.h"
#include "media/MediaCaches.h"
#include "platform/Background.h"
#include "platform/FileNames.h"
#include "platform/Log.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFailures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QStandardPaths>


namespace zorva {

namespace {

const QString kWriteFailed = QStringLiteral("Не удалось сохранить файл");
const QString kDownloadFailed = QStringLiteral("Не удалось загрузить файл");

QString writeError(const FileError& e) { return saveFailureText(e, QStringLiteral("ImageSaver")); }

// A picture that could not be turned into file bytes.
SaveOutcome encodeFailed() {
  logLine(QStringLiteral("❌ [ImageSaver] The picture could not be encoded for saving"));
  // The empty path is what makes ok() false.
  return {QString(), kWriteFailed};
}

}  // namespace

QString ImageSaver::downloadsFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

QString ImageSaver::uniquePath(const QString& folder, const QString& base, const QString& extension) {
  return filenames::firstFreePath(folder, base, extension);
}

QByteArray ImageSaver::pngData(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  // A null image, a buffer that does not open and a failed encode all end as an empty array, which
  // the callers test with isEmpty(). Returning {} also drops what a failed encode had already put
  // into `out`.
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return out;
}

QCoro::Task<SaveOutcome> ImageSaver::saveImageToFolder(QImage image, QUrl link, QString folder) {
  // Only the last suffix is cut: a link path ending in "cat.small.webp" gives "cat.small". Using
  // path() keeps the link's query out of the name.
  const QString base = filenames::safeName(QFileInfo(link.path()).completeBaseName(), QStringLiteral("image"));
  auto work = [image, base, folder]() -> SaveOutcome {
    const QByteArray png = pngData(image);
    if (png.isEmpty()) return encodeFailed();
    try {
      // The folder has to exist before a free name is looked for in it and the file is written.
      // Both steps sit inside the try, so a FileError from either becomes the outcome's text.
      makePrivatePath(folder);
      const QString path = uniquePath(folder, base, QStringLiteral("png"));
      writeFileAtomically(path, png);
      return {path, QString()};
    } catch (const FileError& e) {
      return {QString(), writeError(e)};
    }
  };
  co_return co_await runInBackground(std::move(work));
}

QString ImageSaver::pictureExtension(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  // QBuffer needs a pointer to a non-const array; the copy shares the bytes until one side changes
  // them.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  // The format is found from the content, not from a name or link. Qt says "jpeg", which is mapped
  // to "jpg" below so that it matches what savedAsItCame() and savePictureAs() compare with.
  const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
  if (format.isEmpty()) return {};
  if (format == "jpeg") return QStringLiteral("jpg");
  return QString::fromLatin1(format);
}

namespace {
// A picture made JPEG for a save the user keeps: little visible loss.
constexpr double jpegQuality = 0.92;

// The kinds a save keeps as they came: those the save dialog offers.
bool savedAsItCame(const QString& extension) {
  // Expects the spelling pictureExtension() returns: "jpeg" would be turned down here, and so is
  // the empty string for unreadable bytes.
  return extension == QLatin1String("png") || extension == QLatin1String("jpg");
}
}  // namespace

QCoro::Task<SaveOutcome> ImageSaver::savePictureToFolder(ImageStore::Picture picture, QUrl link, QString folder) {
  const QString base = filenames::safeName(QFileInfo(link.path()).completeBaseName(), QStringLiteral("image"));
  auto work = [picture, base, folder]() -> SaveOutcome {
    // The extension follows the bytes, not the link: PNG bytes from a link ending in "a.jpg" are
    // saved as "a.png". WebP bytes, or none at all, fail the test below and the decoded image is
    // encoded as PNG instead.
    QString extension = pictureExtension(picture.bytes);
    QByteArray data = picture.bytes;
    if (!savedAsItCame(extension)) {
      extension = QStringLiteral("png");
      data = pngData(picture.image);
    }
    if (data.isEmpty()) return encodeFailed();
    try {
      makePrivatePath(folder);
      const QString path = uniquePath(folder, base, extension);
      writeFileAtomically(path, data);
      return {path, QString()};
    } catch (const FileError& e) {
      return {QString(), writeError(e)};
    }
  };
  co_return co_await runInBackground(std::move(work));
}

QCoro::Task<SaveOutcome> ImageSaver::savePictureAs(ImageStore::Picture picture, QString path) {
  auto work = [picture, path]() -> SaveOutcome {
    // Lower case and the one spelling "jpg" make "photo.JPEG" equal to what pictureExtension()
    // gives for JPEG bytes, so those are written without a second lossy encode.
    QString wanted = QFileInfo(path).suffix().toLower();
    if (wanted == QLatin1String("jpeg")) wanted = QStringLiteral("jpg");
    const QString own = pictureExtension(picture.bytes);
    QByteArray data;
    // PNG bytes for "x.png" or "x" are written unchanged; for "x.jpg" they fail here and the image
    // is encoded as JPEG. WebP bytes for "x" end in the last branch and become PNG data, with the
    // path still "x".
    if (savedAsItCame(own) && (own == wanted || wanted.isEmpty()))
      data = picture.bytes;
    else if (wanted == QLatin1String("jpg"))
      data = design::jpegData(picture.image, jpegQuality).value_or(QByteArray());
    else
      data = pngData(picture.image);
    if (data.isEmpty()) return encodeFailed();
    try {
      // The path is used exactly as chosen: uniquePath() is left out, as a "(1)" added here would
      // put the file somewhere the user did not pick.
      writeFileAtomically(path, data);
      return {path, QString()};
    } catch (const FileError& e) {
      return {QString(), writeError(e)};
    }
  };
  co_return co_await runInBackground(std::move(work));
}

QCoro::Task<SaveOutcome> ImageSaver::saveRemoteFile(QUrl link, QString folder, QString chosenPath, bool allowLocalFile) {
  QByteArray body;
  // Each branch either fills `body` or returns a failure, so the naming and writing below run only
  // with content in hand from one of the two permitted sources.
  if (isWebLink(link)) {
    try {
      QNetworkAccessManager network;
      QNetworkRequest request(link);
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
      // A large video on a slow line is still saved; a stalled one is not.
      const HttpResponse response =
          co_await sendHttp(network, request, "GET", {},
                            TransferLimits{std::chrono::milliseconds(30000), std::chrono::milliseconds(0),
                                           MediaFileCache::maxFileBytes});
      // Tested before the body is taken, so an error page is not saved under the name of the
      // video. The code also goes into the user's text.
      if (response.status < 200 || response.status >= 300) {
        logLine(u"❌ [ImageSaver] Download failed with status %1", response.status);
        co_return SaveOutcome{QString(), kDownloadFailed + QStringLiteral(" (код %1)").arg(response.status)};
      }
      body = response.body;
    } catch (const std::exception& e) {
      logLine(u"❌ [ImageSaver] Download failed: %1", QString::fromUtf8(e.what()));
      co_return SaveOutcome{QString(), kDownloadFailed};
    }
  } else if (allowLocalFile && link.isLocalFile()) {
    const QString local = link.toLocalFile();
    auto read = [local]() -> std::optional<QByteArray> {
      QFile f(local);
      // nullopt tells a file that cannot be opened from one that is empty: the empty one gives an
      // empty array and is still written.
      if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
      return f.readAll();
    };
    const auto bytes = co_await runInBackground(std::move(read));
    if (!bytes) {
      logLine(QStringLiteral("❌ [ImageSaver] The local file to save could not be read"));
      co_return SaveOutcome{QString(), kDownloadFailed};
    }
    body = *bytes;
  } else {
    logLine(QStringLiteral("❌ [ImageSaver] Not saved: the link is no web address"));
    co_return SaveOutcome{QString(), kDownloadFailed};
  }
  const QString fileName = filenames::safeName(link.fileName(), QStringLiteral("video.mp4"));
  auto write = [body, folder, chosenPath, fileName]() -> SaveOutcome {
    try {
      QString path = chosenPath;
      // Only a save without a chosen path needs the folder and a free name.
      if (path.isEmpty()) {
        makePrivatePath(folder);
        const QFileInfo info(fileName);
        const QString ext = info.suffix();
        // The extra 1 is the dot: "clip.final.mp4" has 14 characters and the suffix "mp4" 3, so
        // the first 10, "clip.final", are the base. Without a suffix there is no dot to take off
        // and the whole name is the base.
        const QString base = ext.isEmpty() ? fileName : fileName.left(fileName.size() - ext.size() - 1);
        path = uniquePath(folder, base, ext);
      }
      writeFileAtomically(path, body);
      return {path, QString()};
    } catch (const FileError& e) {
      return {QString(), writeError(e)};
    }
  };
  co_return co_await runInBackground(std::move(write));
}

}  // namespace zorva
