/*
 * Turns project operations into HTTP calls: each coroutine forms a path and, where needed, a JSON
 * body, awaits the reply and hands back the decoded record. Most take a `base` path, which
 * basePath() supplies, and append ids to it. Filing a document takes two calls in order:
 * uploadFileToStorage() yields the URL that the body of createDocument() must carry.
 */
#include "projects/ProjectCalls.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "chat/AttachmentUpload.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QUrl>

namespace zorva::projectcalls {

namespace {

// Brings its own leading slash, so parts chain directly: "/projects" + segment(7) + "/documents" +
// segment(3) gives "/projects/7/documents/3".
QString segment(qint64 id) { return QLatin1Char('/') + QString::number(id); }

}  // namespace

QString basePath(const UserDefaults& defaults) {
  const auto orgId = defaults.string(APIClient::currentOrganizationKey);
  // An empty id counts as no organization; otherwise the path would become
  // "/organization//projects".
  if (!orgId || orgId->isEmpty()) return QStringLiteral("/projects");
  // The encoded id is pure ASCII, so fromLatin1() loses nothing: "a/b" becomes "a%2Fb".
  return QStringLiteral("/organization/") + QString::fromLatin1(QUrl::toPercentEncoding(*orgId)) +
         QStringLiteral("/projects");
}

QString mimeTypeForPath(const QString& path) {
  static const QHash<QString, QString> types{
      {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
      {QStringLiteral("txt"), QStringLiteral("text/plain")},
      {QStringLiteral("md"), QStringLiteral("text/markdown")},
      {QStringLiteral("png"), QStringLiteral("image/png")},
      {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
      {QStringLiteral("gif"), QStringLiteral("image/gif")},
      {QStringLiteral("doc"), QStringLiteral("application/msword")},
      {QStringLiteral("docx"), QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")},
  };
  // suffix() is the part after the last dot, so "notes.v2.PDF" is looked up as "pdf". A name
  // without an extension gets the generic binary type.
  return types.value(QFileInfo(path).suffix().toLower(), QStringLiteral("application/octet-stream"));
}

// `base` is taken by value, so it lives in the coroutine frame across the suspension. `api` is a
// reference and must outlive the task; the same holds for the calls below.
QCoro::Task<QList<Project>> listProjects(APIClient& api, QString base) {
  const ProjectsResponse reply = co_await api.request<ProjectsResponse>(base, QStringLiteral("GET"));
  co_return reply.data;
}

QCoro::Task<Project> createProject(APIClient& api, QString base, ProjectCreateDto dto) {
  const std::optional<QJsonValue> body = QJsonValue(dto.toJson());
  co_return co_await api.request<Project>(base, QStringLiteral("POST"), body);
}

QCoro::Task<Project> updateProject(APIClient& api, QString base, qint64 projectId, ProjectUpdateDto dto) {
  const std::optional<QJsonValue> body = QJsonValue(dto.toJson());
  co_return co_await api.request<Project>(base + segment(projectId), QStringLiteral("PATCH"), body);
}

QCoro::Task<void> deleteProject(APIClient& api, QString base, qint64 projectId) {
  co_await api.request<EmptyResponse>(base + segment(projectId), QStringLiteral("DELETE"));
}

QCoro::Task<Project> getProject(APIClient& api, QString base, qint64 projectId) {
  co_return co_await api.request<Project>(base + segment(projectId), QStringLiteral("GET"));
}

QCoro::Task<QList<Chat>> projectChats(APIClient& api, QString base, qint64 projectId) {
  const ProjectChatsResponse reply =
      co_await api.request<ProjectChatsResponse>(base + segment(projectId) + QStringLiteral("/chats"), QStringLiteral("GET"));
  co_return reply.data;
}

QCoro::Task<void> deleteDocument(APIClient& api, QString base, qint64 projectId, qint64 documentId) {
  co_await api.request<EmptyResponse>(base + segment(projectId) + QStringLiteral("/documents") + segment(documentId),
                                      QStringLiteral("DELETE"));
}

QCoro::Task<ProjectDocument> createDocument(APIClient& api, qint64 projectId, DocumentCreateBody body) {
  const QString path = QStringLiteral("/projects") + segment(projectId) + QStringLiteral("/documents");
  const std::optional<QJsonValue> json = QJsonValue(body.toJson());
  co_return co_await api.request<ProjectDocument>(path, QStringLiteral("POST"), json);
}

QCoro::Task<QString> uploadFileToStorage(APIClient& api, QString path, QString filename, QString mimeType) {
  const HttpResponse reply = co_await upload::sendFileToStorage(api, path, filename, mimeType);
  // Only the decoding is inside the try: errors thrown by the transfer above pass through
  // unchanged, while a body that does not decode surfaces as an APIError.
  try {
    co_return json::decodeBytes<StorageUploadResponse>(reply.body).url;
  } catch (const json::DecodeError& e) {
    throw APIError::decoding(e.message());
  }
}

}  // namespace zorva::projectcalls
