#pragma once

#include "api/HttpTransfer.h"
#include "chat/ChatFrames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;

// The storage endpoint answered with a status outside 2xx (domain
// "ChatViewModel", code = the status, description "Upload failed").
class UploadError : public std::exception {
 public:
  explicit UploadError(int status) : status_(status) {}
  int status() const { return status_; }
  static QString domain() { return QStringLiteral("ChatViewModel"); }
  QString description() const { return QStringLiteral("Upload failed"); }
  const char* what() const noexcept override { return "Upload failed"; }

 private:
  int status_;
};

// One file of a message to upload.
struct UploadItem {
  std::optional<QString> localPath;  // the local copy; none: nothing to upload
  QString filename;
  std::optional<QString> mimeType;
  bool isImage = false;
};

struct UploadResult {
  QStringList imageUrls;
  QList<FileReference> fileUrls;
  QStringList failedFilenames;  // in order; the composer names them to the user
};

namespace upload {

inline const QString fallbackMimeType = QStringLiteral("application/octet-stream");

// What goes over the wire for one file: screenshots and photos are re-encoded
// as JPEG ("image.jpg", "image/jpeg"); anything else goes byte for byte.
struct Content {
  QByteArray bytes;
  QString filename;
  QString mimeType;
};
Content prepare(const QByteArray& fileBytes, const QString& localPath, const QString& filename,
                const std::optional<QString>& mimeType);

// The Content-Disposition value of the "file" part. The name is quoted with
// `"` and `\` escaped and CR/LF dropped, and repeated as an RFC 5987
// `filename*`, so no file name can end the header or add one.
QByteArray contentDisposition(const QString& filename);
QByteArray multipartBody(const QByteArray& boundary, const Content& content);

// Sends one file to the storage endpoint as a single-part multipart form
// (fresh uppercase UUID boundary, 60 s limit, the token only to the service's
// own origin) and returns the reply as it came, whatever its status.
QCoro::Task<HttpResponse> sendToStorage(APIClient& client, Content content);

// The same request with the file at `path` as the part's body, read from disk
// as it is sent (never whole in memory), so its size is bounded by the disk
// alone. The time allowed grows with the size; bytes must keep moving.
// Throws std::runtime_error (Russian text) when the file cannot be opened.
QCoro::Task<HttpResponse> sendFileToStorage(APIClient& client, QString path, QString filename, QString mimeType);

}  // namespace upload

// Uploads attachments to the service's storage, one after another.
class AttachmentUploader {
 public:
  explicit AttachmentUploader(APIClient& client);

  // Returns the stored file's URL; throws UploadError for a non-2xx status,
  // TransportError/APIError as the transfer reports them, and a
  // std::runtime_error when the local file cannot be read.
  QCoro::Task<QString> uploadFile(QString localPath, QString filename, std::optional<QString> mimeType);

  // Never throws: a failed file is logged, named in failedFilenames and left out.
  QCoro::Task<UploadResult> uploadAttachments(QList<UploadItem> items);

 private:
  APIClient& client_;
};

}  // namespace zorva
