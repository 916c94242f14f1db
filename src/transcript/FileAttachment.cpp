/*
 * Turns a file's address, name and type into card labels, and fetches, previews, opens and saves
 * the file. A web address goes through predownload to fetchTo, which streams it to a path derived
 * from the address; opening, saving and thumbnail drawing then share cachedFilePath_. Staged local
 * files need no fetch. The card can be deleted while a coroutine waits, so members are touched
 * after a co_await only once a QPointer has been checked. tooLarge_ carries the reason for a
 * failed fetch up to the error text.
 */
#include "transcript/FileAttachment.h"

#include "api/APIClient.h"
#include "api/FileDownload.h"
#include "api/HttpTransfer.h"
#include "chat/FilePreviewCache.h"
#include "chatviewmodel/AttachmentStaging.h"
#include "chat/SupportedFileTypes.h"
#include "platform/Background.h"
#include "platform/FileNames.h"
#include "platform/FileReveal.h"
#include "platform/Log.h"
#include "platform/PdfPages.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFailures.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <algorithm>


namespace zorva::transcript {

namespace filecard {

// Cutting at the last slash first keeps a dot in a folder name from counting: "v1.2/readme" gives
// an empty string, "Archive.tar.GZ" gives "gz" and ".bashrc" gives "bashrc".
QString extension(const QString& filename) {
  const QString last = filename.section(QLatin1Char('/'), -1);
  const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

QString caption(const QString& filename) { return extension(filename).toUpper() + QStringLiteral(" файл"); }

QString iconName(const QString& filename, const QString& mimetype) {
  const auto category = supportedfiletypes::getCategory(filename, mimetype);
  const QString ext = extension(filename);
  return supportedfiletypes::getIconName(category, ext.isEmpty() ? std::nullopt : std::optional<QString>(ext));
}

QString iconColorName(const QString& filename) {
  static const QHash<QString, QString> colors = {
      {"xlsx", "green"},  {"xls", "green"},   {"csv", "green"},    {"docx", "blue"},  {"doc", "blue"},
      {"pdf", "red"},     {"txt", "gray"},    {"md", "gray"},      {"pptx", "orange"}, {"ppt", "orange"},
      {"zip", "purple"},  {"tar", "purple"},  {"gz", "purple"},    {"rar", "purple"}};
  return colors.value(extension(filename), QStringLiteral("secondary"));
}

QString diskName(const QString& filename, const QString& mimetype) {
  QString fallback = QStringLiteral("file");
  // A type the MIME database does not know has no suffix, and the fallback stays a plain "file".
  const QString suffix = QMimeDatabase().mimeTypeForName(mimetype).preferredSuffix();
  if (!suffix.isEmpty()) fallback += QLatin1Char('.') + suffix;
  return filenames::safeName(filename, fallback);
}

// Goes by the last extension alone: "photo.jpg.sh" matches, "photo.sh.jpg" does not. The contents
// are not read; hand() adds a check of the file's permissions.
bool runsCode(const QString& filename) {
  static const QSet<QString> running = {"desktop", "sh",  "bash", "zsh", "csh", "fish", "run", "bin", "appimage",
                                        "jar",     "exe", "msi",  "bat", "cmd", "com",  "deb", "rpm", "py",
                                        "pl",      "rb",  "command", "elf", "so", "x86_64"};
  return running.contains(extension(filename));
}

QString uniquePath(const QString& folder, const QString& name) {
  // A dot in first place belongs to the stem, so ".env" has no extension. "report.tar.gz" splits
  // into "report.tar" and "gz", which puts a number before the last extension only.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot + 1) : QString();
  return filenames::firstFreePath(folder, stem, extension);
}

QString previewPath(const QString& cacheRoot, const QUrl& url, const QString& name) {
  // The hash gives a 64-character folder name whatever the address contains or how long it is, and
  // the same address leads to the same place again. The query is part of the address, so two links
  // that differ only there get separate folders.
  const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
  // The service's name may be longer than a file system allows, and the
  // download's own sibling adds to it: shortened in bytes, the extension
  // kept, so the program that opens the copy still knows its type.
  const QString fitted = filenames::fittedName(name, 255 - partSuffixBytes);
  return QDir(cacheRoot).filePath(QString::fromLatin1(key) + QLatin1Char('/') + fitted);
}

// Either hint is enough: "Report.PDF" sent as application/octet-stream still counts.
bool isPdf(const QString& filename, const QString& mimetype) {
  return mimetype == QLatin1String("application/pdf") || filename.toLower().endsWith(QLatin1String(".pdf"));
}

QString thumbnailPath(const QString& cacheRoot, const QUrl& url) {
  const QByteArray key = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
  // Beside the per-address folders, whose names are the same hex keys.
  return QDir(cacheRoot).filePath(QStringLiteral("thumbnails/") + QString::fromLatin1(key) + QStringLiteral(".png"));
}

QImage renderPdfThumbnail(const QString& pdfPath) {
  // A strip-shaped page would otherwise ask for an enormous picture.
  return renderFirstPdfPage(pdfPath, 320, 320 * 8);
}

}  // namespace filecard

FileAttachment::FileAttachment(QObject* parent) : QObject(parent) {
  previewRoot_ = filepreviews::root();
  // Qt returns an empty string when it cannot determine the location; the home folder then takes
  // its place.
  downloads_ = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (downloads_.isEmpty()) downloads_ = QDir::homePath();
}

void FileAttachment::setUrl(const QString& url) {
  if (url == url_) return;
  url_ = url;
  tooLarge_ = false;
  // The copy has to be forgotten with its address: predownload, openFile and saveToDownloads use
  // an existing cachedFilePath_ without comparing it to url_.
  cachedFilePath_.clear();
  thumbnail_.clear();
  thumbnailImage_ = {};
  Q_EMIT fileChanged();
}
void FileAttachment::setFilename(const QString& name) {
  if (name == filename_) return;
  filename_ = name;
  Q_EMIT fileChanged();
}
void FileAttachment::setMimetype(const QString& type) {
  if (type == mimetype_) return;
  mimetype_ = type;
  Q_EMIT fileChanged();
}
void FileAttachment::setFolders(const QString& previewRoot, const QString& downloads) {
  previewRoot_ = previewRoot;
  downloads_ = downloads;
}

std::optional<QUrl> FileAttachment::remoteUrl() const {
  const QUrl url(url_, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  return url;
}

std::optional<QString> FileAttachment::localFile() const { return filecard::stagedLocalFile(QUrl(url_)); }

namespace filecard {

QUrl userImageSource(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()) return url;
  // The address is rebuilt from the path the staging lookup returned; the given one is not passed
  // on.
  if (const std::optional<QString> local = stagedLocalFile(url)) return QUrl::fromLocalFile(*local);
  return {};
}

std::optional<QString> stagedLocalFile(const QUrl& url) { return staging::stagedFile(url); }

}  // namespace filecard

QString FileAttachment::tooLargeText() {
  return QStringLiteral("Файл больше %1 МБ: откройте его по ссылке").arg(filepreviews::maxPreviewBytes / (1024 * 1024));
}

void FileAttachment::setDownloading(bool on) {
  if (on == isDownloading_) return;
  isDownloading_ = on;
  Q_EMIT stateChanged();
}
void FileAttachment::setError(const QString& text) {
  errorText_ = text;
  Q_EMIT stateChanged();
}

// The path is taken by value because it must live in the coroutine's frame across the wait; a
// reference could dangle by then. The caller records the result in cachedFilePath_.
QCoro::Task<std::optional<QString>> FileAttachment::fetchTo(QString path) {
  const std::optional<QUrl> url = remoteUrl();
  if (!url) co_return std::nullopt;
  QPointer<FileAttachment> self(this);
  QNetworkRequest request(*url);
  // Not the service's own request: no token, no cookies.
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // Both attributes are needed: the one above keeps the reply's cookies from being stored, this
  // one keeps stored cookies from being sent.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  // Cleared before each transfer, so that after a failure the flag describes this fetch and not an
  // earlier one.
  tooLarge_ = false;
  TransferLimits limits;
  limits.whole = std::chrono::minutes(5);
  // Straight to disk, never whole in memory, and never past the cap.
  const FileDownload fetched =
      co_await downloadToFile(APIClient::shared().network(), request, path, filepreviews::maxPreviewBytes, limits);
  if (!self) co_return std::nullopt;
  if (fetched.outcome == FileDownload::Outcome::tooLarge) {
    logLine(QStringLiteral("⚠️ [FileAttachment] File larger than the preview cap"));
    tooLarge_ = true;
    co_return std::nullopt;
  }
  if (fetched.outcome != FileDownload::Outcome::saved) {
    logLine(u"⚠️ [FileAttachment] Fetch failed (status %1)", fetched.status);
    co_return std::nullopt;
  }
  co_return path;
}

QCoro::Task<bool> FileAttachment::predownload() {
  // The remembered path counts only while its file exists. If the cache was emptied meanwhile, the
  // file is fetched again.
  if (!cachedFilePath_.isEmpty() && QFileInfo::exists(cachedFilePath_)) co_return true;
  const std::optional<QUrl> url = remoteUrl();
  if (!url) co_return false;
  QPointer<FileAttachment> self(this);
  const std::optional<QString> written =
      co_await fetchTo(filecard::previewPath(previewRoot_, *url, filecard::diskName(filename_, mimetype_)));
  if (!self || !written) co_return false;
  cachedFilePath_ = *written;
  Q_EMIT stateChanged();
  co_return true;
}

// Two tests, because each misses something: the name catches a script without the execute
// permission, the permission catches a program with an unlisted extension or none.
void FileAttachment::hand(const QString& path) {
  // A file that would run code is shown in its folder, never started.
  if (filecard::runsCode(path) || QFileInfo(path).isExecutable()) revealInFileManager(path);
  else openLocalFile(path);
}

// Tries the cheapest source first: the card's own copy, then a staged local file, then a download.
// The result is the path that was handed over. An address that is neither staged nor http(s) gives
// nothing and sets no error text.
QCoro::Task<std::optional<QString>> FileAttachment::openFile() {
  if (!cachedFilePath_.isEmpty() && QFileInfo::exists(cachedFilePath_)) {
    hand(cachedFilePath_);
    co_return cachedFilePath_;
  }
  if (const std::optional<QString> local = localFile()) {
    hand(*local);
    co_return local;
  }
  if (!remoteUrl()) co_return std::nullopt;
  QPointer<FileAttachment> self(this);
  setDownloading(true);
  const bool fetched = co_await predownload();
  if (!self) co_return std::nullopt;
  setDownloading(false);
  if (!fetched) {
    setError(tooLarge_ ? tooLargeText() : QStringLiteral("Не удалось открыть файл"));
    co_return std::nullopt;
  }
  hand(cachedFilePath_);
  co_return cachedFilePath_;
}

QCoro::Task<std::optional<QString>> FileAttachment::saveToDownloads() {
  const QString name = filecard::diskName(filename_, mimetype_);
  QPointer<FileAttachment> self(this);
  // Removes the message of an earlier attempt before this one starts.
  setError({});
  std::optional<QString> source;
  if (!cachedFilePath_.isEmpty() && QFileInfo::exists(cachedFilePath_)) source = cachedFilePath_;
  else if (const std::optional<QString> local = localFile()) source = local;
  if (!source && remoteUrl()) {
    setDownloading(true);
    const bool fetched = co_await predownload();
    if (!self) co_return std::nullopt;
    setDownloading(false);
    if (fetched) source = cachedFilePath_;
  }
  std::optional<QString> saved;
  // Stands when no source was found. Once a copy is attempted, its own error replaces this text.
  QString failure = tooLarge_ ? tooLargeText() : QStringLiteral("Не удалось сохранить файл");
  if (source) {
    // The owner's alone from the start, as every file the app writes, and
    // a missing Downloads made so too.
    auto copy = [from = *source, folder = downloads_, name]() -> std::pair<QString, QString> {
      // The job holds its own strings, because the card may be deleted while it runs. A FileError
      // becomes text here, so the result is a pair with one side filled: the path or the message.
      try {
        makePrivatePath(folder);
        const QString target = filecard::uniquePath(folder, name);
        copyFileAtomically(from, target);
        return {target, QString()};
      } catch (const FileError& e) {
        return {QString(), saveFailureText(e, QStringLiteral("FileAttachment"))};
      }
    };
    // A named local: GCC 12 may destroy a temporary inside co_await twice.
    auto copying = runInBackground(std::move(copy));
    const auto [target, error] = co_await std::move(copying);
    // If the card is gone by now, a finished copy stays in the folder but is not revealed.
    if (!self) co_return std::nullopt;
    if (!target.isEmpty()) saved = target;
    else failure = error;
  }
  if (!saved) {
    setError(failure);
    co_return std::nullopt;
  }
  revealSavedFile(*saved);
  co_return saved;
}

void FileAttachment::appeared() {
  if (!remoteUrl() && !localFile()) return;
  // The pointer is a parameter, not a capture: parameters are kept in the coroutine's frame, while
  // the lambda object is gone once this statement ends. The same holds in open() and save().
  [](QPointer<FileAttachment> self) -> QCoro::Task<void> {
    if (self && self->remoteUrl()) co_await self->predownload();
    // Runs even when the download failed; makeThumbnail then finds no local copy and returns
    // false.
    if (self) co_await self->makeThumbnail();
  }(this);
}

QCoro::Task<bool> FileAttachment::makeThumbnail() {
  if (!filecard::isPdf(filename_, mimetype_)) co_return false;
  // The local copy: the card's own preview, or the user's staged attachment.
  QString source = cachedFilePath_;
  if (source.isEmpty() || !QFileInfo::exists(source)) source = localFile().value_or(QString());
  if (source.isEmpty()) co_return false;
  const QUrl key(url_);
  const QString target = filecard::thumbnailPath(previewRoot_, key);
  QPointer<FileAttachment> self(this);
  // A named local: GCC 12 may destroy a temporary inside co_await twice.
  auto draw = [source, target]() -> QImage {
    // A picture drawn earlier for this address is reused, which spares rendering the PDF again.
    QImage image(target);
    if (!image.isNull()) return image;
    image = filecard::renderPdfThumbnail(source);
    if (image.isNull()) return {};
    try {
      ensurePrivateDirectory(QFileInfo(target).absolutePath());
      // The PNG is encoded in memory and written in one atomic step, so a later call cannot pick
      // up a half-written picture as the cached one.
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG")) return {};
      writeFileAtomically(target, png, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const std::exception&) {
      // A page that was drawn but could not be stored counts as no page, since thumbnail_ has to
      // point at an existing file.
      return {};
    }
    return image;
  };
  const QImage page = co_await runInBackground(std::move(draw));
  // The card may have been given another file meanwhile.
  if (!self || QUrl(self->url_) != key) co_return false;
  if (page.isNull()) {
    logLine(QStringLiteral("⚠️ [FileAttachment] No thumbnail for a PDF"));
    co_return false;
  }
  self->thumbnail_ = QUrl::fromLocalFile(target);
  // Keeps the top square of a tall page: 320 by 450 becomes 320 by 320. A wide page of 320 by 180
  // stays whole, as the smaller of the two sides is taken as the height.
  self->thumbnailImage_ = page.copy(0, 0, page.width(), std::min(page.width(), page.height()));
  Q_EMIT self->stateChanged();
  co_return true;
}

void FileAttachment::open() {
  [](QPointer<FileAttachment> self) -> QCoro::Task<void> {
    if (self) co_await self->openFile();
  }(this);
}

void FileAttachment::save() {
  [](QPointer<FileAttachment> self) -> QCoro::Task<void> {
    if (self) co_await self->saveToDownloads();
  }(this);
}

void FileAttachment::copyLink() const {
  const std::optional<QUrl> url = remoteUrl();
  if (!url) return;
  // The clipboard gets the address as the card received it, not the parsed form. A staged local
  // file has no link to copy and returns above.
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(url_);
}

}  // namespace zorva::transcript
