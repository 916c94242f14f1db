/*
 * Uploads one recording as a multipart form and returns the recognised text. The file is read and
 * checked off the calling thread, the address is checked before the token is loaded, and the reply
 * must be a JSON object with a string "text". Failures found along the way become a
 * TranscriptionError with a code and a message for the user. The recording stays on disk, so the
 * caller can send it again.
 */
#include "dictation/TranscriptionRequest.h"

#include "api/APIClient.h"
#include "api/HttpTransfer.h"
#include "dictation/WavFile.h"
#include "platform/Background.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUuid>

namespace zorva {

namespace {
// Two minutes of 16 kHz mono 16-bit audio is under 4 MB; anything far larger
// is not one of our recordings.
constexpr qint64 maxRecordingBytes = 16 * 1024 * 1024;
constexpr qint64 maxReplyBytes = 4 * 1024 * 1024;
}  // namespace

// The boundary must match the one in the request's Content-Type header. With a 36-character
// boundary the framing takes 178 bytes, so the 200 reserved spare a reallocation.
QByteArray transcriptionBody(const QByteArray& boundary, const QByteArray& wav) {
  QByteArray body;
  body.reserve(wav.size() + 200);
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n";
  body += "Content-Type: audio/wav\r\n\r\n";
  body += wav;
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

// The path is taken by value because the coroutine outlives the caller's argument; api is a
// reference and must live until the task ends. An empty makeBoundary means a fresh UUID.
QCoro::Task<QString> transcribeWithoutDeletion(APIClient& api, QString path, std::function<QByteArray()> makeBoundary) {
  auto readRecording = [path]() -> QByteArray {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw TranscriptionError(TranscriptionError::unreadableFile, QStringLiteral("Не удалось прочитать запись"));
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > maxRecordingBytes)
      throw TranscriptionError(TranscriptionError::unreadableFile, QStringLiteral("Запись слишком велика"));
    // A file no longer than a bare WAV header holds no samples and is not sent.
    if (file.size() <= wav::header(0).size())
      throw TranscriptionError(TranscriptionError::emptyRecording, QStringLiteral("Запись пуста"));
    return file.readAll();
  };
  // A named local: GCC 12 destroys a lambda built inside co_await twice.
  const QByteArray wav = co_await runInBackground(std::move(readRecording));

  const QByteArray boundary =
      makeBoundary ? makeBoundary() : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
  const QUrl url(api.baseURL() + QStringLiteral("/chats/transcribe"));
  if (!api.mayCarryToken(url))
    throw TranscriptionError(TranscriptionError::unsafeAddress, QStringLiteral("Некорректный адрес запроса"));

  QNetworkRequest request(url);
  request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  // A redirect to another origin is not followed, which keeps the token and the audio with the
  // original host.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  // Without a token the request still goes out, only with no Authorization header.
  if (const auto token = co_await api.loadAuthToken()) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());

  TransferLimits limits;
  limits.idle = std::chrono::seconds(30);
  limits.whole = std::chrono::seconds(30);
  limits.maxBytes = maxReplyBytes;
  HttpResponse response;
  try {
    QByteArray body = transcriptionBody(boundary, wav);
    response = co_await sendHttp(api.network(), request, "POST", std::move(body), limits);
  } catch (const TransportError& e) {
    // Keeps the transport's own code; an APIError is reported as code 0.
    throw TranscriptionError(static_cast<int>(e.code()), e.description());
  } catch (const APIError&) {
    throw TranscriptionError(0, QStringLiteral("Ошибка транскрипции (код 0)"));
  }

  if (response.status < 200 || response.status > 299)
    throw TranscriptionError(response.status, QStringLiteral("Ошибка транскрипции (код %1)").arg(response.status));
  const QJsonDocument doc = QJsonDocument::fromJson(response.body);
  // A reply that is not JSON, or is an array, ends as a null value and fails the string check; an
  // empty string passes and is returned.
  const QJsonValue text = doc.isObject() ? doc.object().value(QStringLiteral("text")) : QJsonValue();
  if (!text.isString())
    throw TranscriptionError(TranscriptionError::undecodableReply, QStringLiteral("Не удалось прочитать ответ сервера"));
  co_return text.toString();
}

}  // namespace zorva
