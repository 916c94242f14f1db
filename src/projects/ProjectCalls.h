#pragma once

#include "projects/ProjectRecords.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace zorva {

class APIClient;
class UserDefaults;

// The service's project endpoints. Every call but the storage upload goes
// through APIClient::request(), which adds the token and the organization
// parameter; these functions only form paths and bodies.
namespace projectcalls {

// "/organization/<id>/projects" while an organization is current, else
// "/projects"; read afresh from "currentOrganizationId" on every call. The id
// is percent-encoded, so it stays one path segment whatever it holds.
QString basePath(const UserDefaults& defaults);

// The MIME type of an uploaded file, by the extension of its path.
QString mimeTypeForPath(const QString& path);

QCoro::Task<QList<Project>> listProjects(APIClient& api, QString base);
QCoro::Task<Project> createProject(APIClient& api, QString base, ProjectCreateDto dto);
QCoro::Task<Project> updateProject(APIClient& api, QString base, qint64 projectId, ProjectUpdateDto dto);
QCoro::Task<void> deleteProject(APIClient& api, QString base, qint64 projectId);
QCoro::Task<Project> getProject(APIClient& api, QString base, qint64 projectId);
QCoro::Task<QList<Chat>> projectChats(APIClient& api, QString base, qint64 projectId);
QCoro::Task<void> deleteDocument(APIClient& api, QString base, qint64 projectId, qint64 documentId);
// Always under "/projects", also in an organization (the org parameter marks it).
QCoro::Task<ProjectDocument> createDocument(APIClient& api, qint64 projectId, DocumentCreateBody body);

// The largest document sent: a larger one is refused before anything is
// read or sent (sending it would take a long while and the service's room).
inline constexpr qint64 maxDocumentBytes = 512LL * 1024 * 1024;

// Sends the file at `path` to the storage endpoint, read from disk as it goes,
// and returns the stored file's URL. The status is not looked at: a body
// without "url" is the failure (APIError decoding), as are transport errors
// and a file that cannot be opened (std::runtime_error).
QCoro::Task<QString> uploadFileToStorage(APIClient& api, QString path, QString filename, QString mimeType);

}  // namespace projectcalls

}  // namespace zorva
