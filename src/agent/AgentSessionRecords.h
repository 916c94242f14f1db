#pragma once

#include "json/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zorva {

// A file the user attached to an agent message.
struct AgentAttachment {
  QString id;
  QString filename;
  QString localPath;
  QString mimeType;
  qint64 fileSize = 0;

  // A new attachment gets the upper-case hyphenated text of a fresh UUID as its id.
  static AgentAttachment make(const QString& filename, const QString& localPath, const QString& mimeType,
                              qint64 fileSize);
  // The symbol of the file's kind, from its MIME type (compared exactly, case included).
  QString iconName() const;

  static AgentAttachment fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AgentAttachment&) const = default;
};

// One tool call of an assistant reply.
struct StoredToolCall {
  QString id;
  QString name;
  QString input;
  QString output;
  double duration = 0;
  bool isComplete = false;

  static StoredToolCall fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const StoredToolCall&) const = default;
};

struct StoredAgentMessage {
  QString id;
  QString role;  // "user" or "assistant"
  QString text;
  std::optional<double> duration;
  QDateTime timestamp;
  std::optional<QList<AgentAttachment>> attachments;
  std::optional<QList<StoredToolCall>> toolCalls;
  std::optional<QStringList> audioFiles;
  std::optional<QStringList> videoFiles;

  static StoredAgentMessage fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const StoredAgentMessage&) const = default;
};

// One stored agent conversation. Its id is also the runtime's session id and
// the name of the runtime's transcript file.
struct AgentSession {
  QString id;
  QString title;
  QString lastMessage;
  QDateTime createdAt;
  QDateTime updatedAt;
  QList<StoredAgentMessage> messages;
  std::optional<QString> projectId;
  bool isFavorite = false;

  static AgentSession fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const AgentSession&) const = default;
};

namespace agenttime {
// "2025-03-01T09:30:00Z": UTC, whole seconds. Always a text fromText reads
// back: times before year 1 or after year 9999 are held at those ends.
QString toText(const QDateTime& time);
// Accepts whole-second date-times with "Z" or a numeric offset; anything
// else (fractional seconds included) is a DecodeError.
QDateTime fromText(const QString& text, const QString& path);
}  // namespace agenttime

}  // namespace zorva
