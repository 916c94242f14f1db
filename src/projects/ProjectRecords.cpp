/*
 * Maps the project records to and from the service's JSON. Each fromJson() has a toJson() that
 * uses the same keys, and the `required` or `optional` reader states which fields a reply must
 * carry. Project nests documents, notes and integrations, which convert through their own pairs.
 * The JSON form also decides equality: Project::sameContent() compares two toJson() results, so a
 * field missing from toJson() would change without the project page noticing.
 */
#include "projects/ProjectRecords.h"

namespace zorva {

// The type and size of the file may be missing from a reply; the other fields, the token count
// among them, must be there. The project page adds up `tokens` for its total.
ProjectDocument ProjectDocument::fromJson(const json::Object& o) {
  ProjectDocument d;
  d.id = o.required<qint64>(QStringLiteral("id"));
  d.name = o.required<QString>(QStringLiteral("name"));
  d.projectId = o.required<qint64>(QStringLiteral("projectId"));
  d.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  d.url = o.required<QString>(QStringLiteral("url"));
  d.mimetype = o.optional<QString>(QStringLiteral("mimetype"));
  d.size = o.optional<qint64>(QStringLiteral("size"));
  d.tokens = o.required<qint64>(QStringLiteral("tokens"));
  return d;
}

// Part of the content comparison of the enclosing project: a new document field has to be written
// here too, or a change in it alone leaves two projects looking the same.
QJsonObject ProjectDocument::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("projectId"), projectId)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("url"), url)
      .set(QStringLiteral("mimetype"), mimetype)
      .set(QStringLiteral("size"), size)
      .set(QStringLiteral("tokens"), tokens);
}

// Only `content` may be missing, so a reply can list a note without its text, and the optional
// keeps that apart from an empty text.
ProjectNote ProjectNote::fromJson(const json::Object& o) {
  ProjectNote n;
  n.id = o.required<qint64>(QStringLiteral("id"));
  n.name = o.required<QString>(QStringLiteral("name"));
  n.projectId = o.required<qint64>(QStringLiteral("projectId"));
  n.tokens = o.required<qint64>(QStringLiteral("tokens"));
  n.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  n.updatedAt = o.required<QString>(QStringLiteral("updatedAt"));
  n.content = o.optional<QString>(QStringLiteral("content"));
  return n;
}

QJsonObject ProjectNote::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("projectId"), projectId)
      .set(QStringLiteral("tokens"), tokens)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("updatedAt"), updatedAt)
      .set(QStringLiteral("content"), content);
}

ProjectIntegration ProjectIntegration::fromJson(const json::Object& o) {
  // Filled by position, so the order must follow the declaration: id, type, projectId. Both ids
  // are qint64, and swapping them would still compile.
  return {o.required<qint64>(QStringLiteral("id")), o.required<QString>(QStringLiteral("type")),
          o.required<qint64>(QStringLiteral("projectId"))};
}

QJsonObject ProjectIntegration::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("type"), type)
      .set(QStringLiteral("projectId"), projectId);
}

// Only id, name and createdAt must be present, so a short form of a project without its lists
// still decodes. A missing list stays nullopt, distinct from a list that came empty; readers
// choose how to treat it, as the project page does by showing no documents.
Project Project::fromJson(const json::Object& o) {
  Project p;
  p.id = o.required<qint64>(QStringLiteral("id"));
  p.name = o.required<QString>(QStringLiteral("name"));
  p.description = o.optional<QString>(QStringLiteral("description"));
  p.instructions = o.optional<QString>(QStringLiteral("instructions"));
  p.instructionsTokens = o.optional<qint64>(QStringLiteral("instructionsTokens"));
  p.createdAt = o.required<QString>(QStringLiteral("createdAt"));
  p.userId = o.optional<QString>(QStringLiteral("userId"));
  p.organizationId = o.optional<QString>(QStringLiteral("organizationId"));
  p.documents = o.optional<QList<ProjectDocument>>(QStringLiteral("documents"));
  p.notes = o.optional<QList<ProjectNote>>(QStringLiteral("notes"));
  p.integrations = o.optional<QList<ProjectIntegration>>(QStringLiteral("integrations"));
  return p;
}

// sameContent() rests on this object, so every field of Project has to appear here, including
// those the service alone fills in.
QJsonObject Project::toJson() const {
  return json::Writer()
      .set(QStringLiteral("id"), id)
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("description"), description)
      .set(QStringLiteral("instructions"), instructions)
      .set(QStringLiteral("instructionsTokens"), instructionsTokens)
      .set(QStringLiteral("createdAt"), createdAt)
      .set(QStringLiteral("userId"), userId)
      .set(QStringLiteral("organizationId"), organizationId)
      .set(QStringLiteral("documents"), documents)
      .set(QStringLiteral("notes"), notes)
      .set(QStringLiteral("integrations"), integrations);
}

// Compares by content because Project's operator== looks at ids alone: a plain list comparison
// would call a renamed project unchanged. Order counts, so projects 1, 2 and 2, 1 differ.
bool sameContent(const QList<Project>& a, const QList<Project>& b) {
  // Also keeps b.at(i) in range in the loop below.
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!a.at(i).sameContent(b.at(i))) return false;
  return true;
}

// `count` must be present, but it is not checked against the length of `data`. listProjects()
// passes on the list alone.
ProjectsResponse ProjectsResponse::fromJson(const json::Object& o) {
  return {o.required<QList<Project>>(QStringLiteral("data")), o.required<qint64>(QStringLiteral("count"))};
}

QJsonObject ProjectsResponse::toJson() const {
  return json::Writer().set(QStringLiteral("data"), data).set(QStringLiteral("count"), count);
}

ProjectChatsResponse ProjectChatsResponse::fromJson(const json::Object& o) {
  return {o.required<QList<Chat>>(QStringLiteral("data")), o.required<qint64>(QStringLiteral("count"))};
}

QJsonObject ProjectChatsResponse::toJson() const {
  return json::Writer().set(QStringLiteral("data"), data).set(QStringLiteral("count"), count);
}

// Positional again: description and instructions have the same type, so exchanging them would go
// unnoticed by the compiler.
ProjectCreateDto ProjectCreateDto::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("name")), o.optional<QString>(QStringLiteral("description")),
          o.optional<QString>(QStringLiteral("instructions"))};
}

QJsonObject ProjectCreateDto::toJson() const {
  return json::Writer()
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("description"), description)
      .set(QStringLiteral("instructions"), instructions);
}

// No field is required, so an empty object decodes to an update that changes nothing.
ProjectUpdateDto ProjectUpdateDto::fromJson(const json::Object& o) {
  return {o.optional<QString>(QStringLiteral("name")), o.optional<QString>(QStringLiteral("description")),
          o.optional<QString>(QStringLiteral("instructions"))};
}

// An update with only instructions set to an empty text gives {"instructions": ""}: the empty text
// is sent, while the absent name and description are left out.
QJsonObject ProjectUpdateDto::toJson() const {
  return json::Writer()
      .set(QStringLiteral("name"), name)
      .set(QStringLiteral("description"), description)
      .set(QStringLiteral("instructions"), instructions);
}

EmptyResponse EmptyResponse::fromJson(const json::Object& o) {
  // Nobody reads the flag: a value of another type must not fail the reply.
  return {o.lenient<bool>(QStringLiteral("success"))};
}

QJsonObject EmptyResponse::toJson() const { return json::Writer().set(QStringLiteral("success"), success); }

// The one field is required on purpose of the upload: its absence is how uploadFileToStorage()
// learns that the storage endpoint did not keep the file.
StorageUploadResponse StorageUploadResponse::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("url"))};
}

QJsonObject StorageUploadResponse::toJson() const { return json::Writer().set(QStringLiteral("url"), url); }

// Both texts are needed; `url` is the address the storage upload returned.
DocumentCreateBody DocumentCreateBody::fromJson(const json::Object& o) {
  return {o.required<QString>(QStringLiteral("name")), o.required<QString>(QStringLiteral("url"))};
}

QJsonObject DocumentCreateBody::toJson() const {
  return json::Writer().set(QStringLiteral("name"), name).set(QStringLiteral("url"), url);
}

}  // namespace zorva
