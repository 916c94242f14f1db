#pragma once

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
};

}  // namespace zorva
