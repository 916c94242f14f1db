#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace zorva::transcript {

// Labels of a file card, from the file's name and type.
namespace filecard {
QString extension(const QString& filename);  // lower-cased, after the last dot of the last component
QString caption(const QString& filename);    // "PDF файл"
QString iconName(const QString& filename, const QString& mimetype);
// green, blue, red, gray, orange, purple or secondary
QString iconColorName(const QString& filename);
// The name a copy is stored under: the service's name as a safe file name,
// else "file" with the extension of `mimetype` ("file.pdf").
QString diskName(const QString& filename, const QString& mimetype);
// Types that would run code when opened; those are shown in their folder instead.
bool runsCode(const QString& filename);
// The path of a local file address when it lies inside the app's staging
// folder (the user's own attachments); none for any other file.
std::optional<QString> stagedLocalFile(const QUrl& url);
// A picture the user attached, as the image view may load it: http(s) as
// given, a staged local file as its file address; empty otherwise.
QUrl userImageSource(const QUrl& url);
// `name.ext`, `name (1).ext`, `name (2).ext` … the first name not taken in
// `folder`, shortened so it fits the file system.
QString uniquePath(const QString& folder, const QString& name);
// Where the preview of `url` is kept: a folder per address, so two files of
// one name never share a copy.
QString previewPath(const QString& cacheRoot, const QUrl& url, const QString& name);
// Whether the card shows a first-page thumbnail: a PDF by type or name.
bool isPdf(const QString& filename, const QString& mimetype);
// Where the first-page thumbnail of `url` is kept, beside its preview.
QString thumbnailPath(const QString& cacheRoot, const QUrl& url);
// The first page of a PDF file, 320 px wide at most (a null image when the
// file is no readable PDF). Blocking: never on the UI thread.
QImage renderPdfThumbnail(const QString& pdfPath);
}  // namespace filecard

// One file card's state and actions. A file the service sent is fetched only
// over http(s) (no token, no cookies), a failing status is a failure; a local
// file is opened only when it is one of the user's own staged attachments.
// The card keeps a private preview copy (streamed to disk, capped, removed
// with the caches and at sign-out), and opens or saves from it.
class FileAttachment : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fileChanged)
  Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY fileChanged)
  Q_PROPERTY(QString mimetype READ mimetype WRITE setMimetype NOTIFY fileChanged)
  Q_PROPERTY(QString caption READ caption NOTIFY fileChanged)
  Q_PROPERTY(QString iconName READ iconName NOTIFY fileChanged)
  Q_PROPERTY(QString iconColorName READ iconColorName NOTIFY fileChanged)
  Q_PROPERTY(bool canCopyLink READ canCopyLink NOTIFY fileChanged)
  Q_PROPERTY(bool isDownloading READ isDownloading NOTIFY stateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
  // The first page of a PDF as a local picture, once it is drawn; empty
  // otherwise. The card shows the top square of it.
  Q_PROPERTY(QUrl thumbnail READ thumbnail NOTIFY stateChanged)
  Q_PROPERTY(QImage thumbnailImage READ thumbnailImage NOTIFY stateChanged)
  Q_PROPERTY(bool hasThumbnail READ hasThumbnail NOTIFY stateChanged)
 public:
  explicit FileAttachment(QObject* parent = nullptr);

  QString url() const { return url_; }
  void setUrl(const QString& url);
  QString filename() const { return filename_; }
  void setFilename(const QString& name);
  QString mimetype() const { return mimetype_; }
  void setMimetype(const QString& type);
  QString caption() const { return filecard::caption(filename_); }
  QString iconName() const { return filecard::iconName(filename_, mimetype_); }
  QString iconColorName() const { return filecard::iconColorName(filename_); }
  bool canCopyLink() const { return remoteUrl().has_value(); }
  bool isDownloading() const { return isDownloading_; }
  QString cachedFilePath() const { return cachedFilePath_; }
  QString errorText() const { return errorText_; }
  QUrl thumbnail() const { return thumbnail_; }
  QImage thumbnailImage() const { return thumbnailImage_; }
  bool hasThumbnail() const { return !thumbnailImage_.isNull(); }

  // Folders, for tests: the private preview cache and the save folder.
  void setFolders(const QString& previewRoot, const QString& downloads);
  // Where a preview is written (and no extra request is made for open).
  QString previewRoot() const { return previewRoot_; }

  // The address to fetch: http(s) only, decided by the parsed scheme.
  std::optional<QUrl> remoteUrl() const;
  // The local file: only the user's own attachment inside the staging folder.
  std::optional<QString> localFile() const;

  // The card came on screen: fetch the preview copy in the background, then
  // draw a PDF's first page from it.
  Q_INVOKABLE void appeared();
  Q_INVOKABLE void open();
  Q_INVOKABLE void save();
  Q_INVOKABLE void copyLink() const;

  QCoro::Task<bool> predownload();
  QCoro::Task<std::optional<QString>> saveToDownloads();
  QCoro::Task<std::optional<QString>> openFile();
  // Draws (or finds in the cache) the thumbnail of a PDF from its local copy.
  QCoro::Task<bool> makeThumbnail();

 Q_SIGNALS:
  void fileChanged();
  void stateChanged();

 private:
  QCoro::Task<std::optional<QString>> fetchTo(QString path);
  void setDownloading(bool on);
  void setError(const QString& text);
  void hand(const QString& path);
  static QString tooLargeText();

  QString url_;
  QString filename_;
  QString mimetype_;
  QString previewRoot_;
  QString downloads_;
  bool isDownloading_ = false;
  QString cachedFilePath_;  // a copy this card wrote
  QString errorText_;
  bool tooLarge_ = false;  // the last fetch was cut off at the cap
  QUrl thumbnail_;
  QImage thumbnailImage_;
};

}  // namespace zorva::transcript
