/*
 * Reads a local attachment, sends it as a one-part multipart/form-data POST and gets back the URL
 * the storage endpoint assigned to it. The uploader loads the file into memory, has decodable
 * images turned into JPEG, sends the result and decodes the JSON reply. The streaming variant
 * shares the request and header building, but takes the body from disk and converts no images. The
 * boundary named in the request header must be the one used in the body, so each send creates it
 * once and hands it to both.
 */
#include "chat/AttachmentUpload.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/HttpTransfer.h"
#include "chat/ErrorText.h"
#include "json/Json.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QPainter>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

namespace zorva {

namespace {

// The "url" key is required: a reply without it fails to decode, which uploadFile reports as an
// APIError.
struct UploadResponse {
  QString url;
  static UploadResponse fromJson(const json::Object& o) { return {o.required<QString>(QStringLiteral("url"))}; }
  QJsonObject toJson() const { return json::Writer().set(QStringLiteral("url"), url); }
};

const QStringList& imageExtensions() {
  // Entries are lower case and have no dot, because prepare looks up a lowercased file suffix
  // here.
  static const QStringList list{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"),
                                QStringLiteral("heif"), QStringLiteral("bmp"),  QStringLiteral("tiff"),
                                QStringLiteral("svg")};
  return list;
}

// Header values may not carry line breaks; nothing legitimate has them.
QString withoutLineBreaks(QString text) {
  text.remove(QLatin1Char('\r'));
  text.remove(QLatin1Char('\n'));
  return text;
}


}  // namespace

namespace upload {

Content prepare(const QByteArray& fileBytes, const QString& localPath, const QString& filename,
                const std::optional<QString>& mimeType) {
  // The local path decides, not the display name or the MIME type: "photo.PNG" gives "png" and is
  // tried as an image.
  const QString extension = QFileInfo(localPath).suffix().toLower();
  if (imageExtensions().contains(extension)) {
    QImage image;
    // An image that Qt cannot decode is no error: control falls through to the last return and the
    // original bytes go out under their own name and type.
    if (image.loadFromData(fileBytes) && !image.isNull()) {
      // JPEG has no transparency: flatten onto white rather than black.
      QImage opaque(image.size(), QImage::Format_RGB32);
      opaque.fill(Qt::white);
      {
        // The inner scope ends the painter before the image is encoded, so drawing is finished
        // when save reads the pixels.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
      }
      QByteArray jpeg;
      QBuffer buffer(&jpeg);
      buffer.open(QIODevice::WriteOnly);
      // Name and type change together with the bytes, so the part's headers describe the JPEG. If
      // encoding fails or yields nothing, the original file is sent instead.
      if (opaque.save(&buffer, "JPG", 80) && !jpeg.isEmpty())
        return {jpeg, QStringLiteral("image.jpg"), QStringLiteral("image/jpeg")};
    }
  }
  return {fileBytes, filename, mimeType.value_or(fallbackMimeType)};
}

QByteArray contentDisposition(const QString& filename) {
  QString quoted = withoutLineBreaks(filename);
  // Backslashes must be doubled before quotes are escaped: a"b becomes a\"b. In the other order
  // the backslash just added would itself be doubled, and the quote would end the value early.
  quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
  // Percent-encoding works on the unescaped name, so "a b.txt" becomes "a%20b.txt" and the
  // extended form stays pure ASCII.
  const QByteArray extended = QUrl::toPercentEncoding(withoutLineBreaks(filename));
  return "form-data; name=\"file\"; filename=\"" + quoted.toUtf8() + "\"; filename*=UTF-8''" + extended;
}

QByteArray multipartBody(const QByteArray& boundary, const Content& content) {
  QByteArray body;
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: " + contentDisposition(content.filename) + "\r\n";
  // The second line break makes the empty line that separates the part's headers from its bytes.
  body += "Content-Type: " + withoutLineBreaks(content.mimeType).toUtf8() + "\r\n\r\n";
  body += content.bytes;
  // The leading line break belongs to the delimiter, not to the file, so the content arrives
  // unchanged. The trailing "--" marks the end of the form.
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

namespace {

// The storage endpoint's request: a fresh uppercase UUID boundary, the token
// only to the service's own origin.
QNetworkRequest storageRequest(APIClient& api, const QByteArray& boundary) {
  const QUrl url = api.uploadURL();
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) throw APIError::invalidURL();
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + boundary));
  if (const auto token = api.authToken(); token && api.mayCarryToken(url))
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
  return request;
}

// Gives 36 hex digits and hyphens, which is within multipart's 70-character limit and needs no
// quoting in the Content-Type header.
QByteArray newBoundary() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1(); }

}  // namespace

QCoro::Task<HttpResponse> sendToStorage(APIClient& client, Content content) {
  APIClient* api = &client;
  const QByteArray boundary = newBoundary();
  const QNetworkRequest request = storageRequest(*api, boundary);
  TransferLimits limits = api->limits();
  limits.whole = std::chrono::seconds(60);
  // The client's own idle limit is raised to a minute when shorter and kept when longer, while the
  // whole-transfer limit is replaced outright.
  limits.idle = std::max(limits.idle, std::chrono::milliseconds(std::chrono::seconds(60)));
  co_return co_await sendHttp(api->network(), request, "POST", multipartBody(boundary, content), limits);
}

QCoro::Task<HttpResponse> sendFileToStorage(APIClient& client, QString path, QString filename, QString mimeType) {
  APIClient* api = &client;
  const QByteArray boundary = newBoundary();
  // Built before the file object is allocated, so the exception for an invalid URL leaves nothing
  // to free.
  const QNetworkRequest request = storageRequest(*api, boundary);
  auto* file = new QFile(path);
  if (!file->open(QIODevice::ReadOnly)) {
    // The reason is copied out first because the file object is deleted before the exception is
    // built.
    const QString reason = file->errorString();
    delete file;
    throw std::runtime_error(QStringLiteral("не удалось прочитать файл (%1)").arg(reason).toStdString());
  }
  const qint64 size = file->size();
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  multipart->setBoundary(boundary);
  QHttpPart part;
  part.setRawHeader("Content-Disposition", contentDisposition(filename));
  part.setRawHeader("Content-Type", withoutLineBreaks(mimeType).toUtf8());
  part.setBodyDevice(file);
  // The body is read from the file during the transfer, so the file must live as long as the form.
  // As its child it is deleted along with it.
  file->setParent(multipart);
  multipart->append(part);

  TransferLimits limits = api->limits();
  // A minute, and a second more for every 64 KiB: a slow line still gets a
  // large file through, a stalled one is given up after the idle limit.
  limits.whole = std::chrono::seconds(60) + std::chrono::seconds(size / (64 * 1024));
  limits.idle = std::max(limits.idle, std::chrono::milliseconds(std::chrono::seconds(60)));
  co_return co_await sendHttpMultipart(api->network(), request, multipart, limits);
}

}  // namespace upload

AttachmentUploader::AttachmentUploader(APIClient& client) : client_(client) {}

QCoro::Task<QString> AttachmentUploader::uploadFile(QString localPath, QString filename,
                                                    std::optional<QString> mimeType) {
  APIClient* client = &client_;  // outlives any upload; `this` may not
  QFile file(localPath);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(filename, file.errorString()).toStdString());
  const QByteArray bytes = file.readAll();
  file.close();

  const upload::Content content = upload::prepare(bytes, localPath, filename, mimeType);
  logLine(u"📤 [ChatViewModel] Uploading %1 (%2) to storage...", content.filename, content.mimeType);
  const HttpResponse reply = co_await upload::sendToStorage(*client, content);
  // sendToStorage returns every reply as it came, so the status has to be checked here before the
  // body is read as a success.
  if (reply.status < 200 || reply.status > 299) {
    logLine(u"❌ [ChatViewModel] File upload failed with status: %1", reply.status);
    throw UploadError(reply.status);
  }
  QString stored;
  try {
    stored = json::decodeBytes<UploadResponse>(reply.body).url;
  } catch (const json::DecodeError& e) {
    throw APIError::decoding(e.message());
  }
  logLine(u"✅ [ChatViewModel] File uploaded: %1", stored);
  co_return stored;
}

QCoro::Task<UploadResult> AttachmentUploader::uploadAttachments(QList<UploadItem> items) {
  AttachmentUploader uploader(client_);  // a copy that lives in this frame
  UploadResult result;
  for (const UploadItem& item : items) {
    // An item without a local copy is no failure: it appears neither among the URLs nor among the
    // failed names.
    if (!item.localPath) continue;
    // The try sits inside the loop, so one failed file does not keep the following ones from being
    // sent.
    try {
      const QString url = co_await uploader.uploadFile(*item.localPath, item.filename, item.mimeType);
      if (item.isImage)
        result.imageUrls.append(url);
      else
        result.fileUrls.append({url, item.filename, item.mimeType.value_or(upload::fallbackMimeType)});
    } catch (const std::exception& e) {
      logLine(u"❌ [ChatViewModel] Failed to upload %1: %2", item.filename, logSnippet(errorText(e)));
      result.failedFilenames.append(item.filename);
    }
  }
  co_return result;
}

}  // namespace zorva
