#pragma once

#include "chat/ChatRecords.h"
#include "json/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace zorva {

struct ProjectDocument {
  qint64 id = 0;
  QString name;
  qint64 projectId = 0;
  QString createdAt;
  QString url;
  std::optional<QString> mimetype;
  std::optional<qint64> size;
  qint64 tokens = 0;

  static ProjectDocument fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

struct ProjectNote {
  qint64 id = 0;
  QString name;
  qint64 projectId = 0;
  qint64 tokens = 0;
  QString createdAt;
  QString updatedAt;
  std::optional<QString> content;

  static ProjectNote fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

struct ProjectIntegration {
  qint64 id = 0;
  QString type;
  qint64 projectId = 0;

  static ProjectIntegration fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// A server-side group of chats with documents and instructions. Two projects
// are the same project when their ids are equal.
struct Project {
  qint64 id = 0;
  QString name;
  std::optional<QString> description;
  std::optional<QString> instructions;
  std::optional<qint64> instructionsTokens;
  QString createdAt;
  std::optional<QString> userId;
  std::optional<QString> organizationId;
  std::optional<QList<ProjectDocument>> documents;
  std::optional<QList<ProjectNote>> notes;
  std::optional<QList<ProjectIntegration>> integrations;

  static Project fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const Project& other) const { return id == other.id; }
  // Every field equal, the documents, notes and integrations included.
  bool sameContent(const Project& other) const { return toJson() == other.toJson(); }
};

inline size_t qHash(const Project& project, size_t seed = 0) noexcept { return ::qHash(project.id, seed); }

// Whether two lists hold the same projects with the same contents, in order.
bool sameContent(const QList<Project>& a, const QList<Project>& b);

struct ProjectsResponse {
  QList<Project> data;
  qint64 count = 0;

  static ProjectsResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

struct ProjectChatsResponse {
  QList<Chat> data;
  qint64 count = 0;

  static ProjectChatsResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

struct ProjectCreateDto {
  QString name;
  std::optional<QString> description;
  std::optional<QString> instructions;

  static ProjectCreateDto fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// Only the fields present are sent; an empty text is present (it clears).
struct ProjectUpdateDto {
  std::optional<QString> name;
  std::optional<QString> description;
  std::optional<QString> instructions;

  static ProjectUpdateDto fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// The reply of a call that carries nothing the caller needs. Any JSON object
// fits; a reply that is no object (an empty body, plain text) does not.
struct EmptyResponse {
  std::optional<bool> success;

  static EmptyResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// The storage endpoint's answer to an upload.
struct StorageUploadResponse {
  QString url;

  static StorageUploadResponse fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// The body that files an uploaded file as a project document.
struct DocumentCreateBody {
  QString name;
  QString url;

  static DocumentCreateBody fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

}  // namespace zorva
