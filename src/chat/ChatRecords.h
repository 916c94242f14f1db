#pragma once

#include "chat/WebSearchRecords.h"
#include "json/Json.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zorva {

// One conversation as the service lists it.
struct Chat {
  qint64 id = 0;
  QString name;
  std::optional<QString> description;
  std::optional<QString> language;
  QString mode;       // the chat's model id
  QString createdAt;  // the service's timestamps, kept as sent
  QString updatedAt;
  QString userId;
  std::optional<QString> organizationId;
  std::optional<qint64> projectId;
  bool isFavorite = false;

  static Chat fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const Chat&) const = default;
};

// A document the assistant wrote, versioned by the service.
struct Artifact {
  QString id;
  QString title;
  QString kind;
  QString text;
  std::optional<qint64> version;

  static Artifact fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const Artifact&) const = default;
};

// One part of a message. Which payload fields mean something depends on the
// kind; the rest stay empty.
struct MessageContent {
  enum class Kind { text, image, video, music, file, artifact, thinking, generating, search, searchInProgress, unknown };

  Kind kind = Kind::unknown;
  // text: the text; image, video, music, file: the link; thinking: the
  // thinking text; generating: its label; searchInProgress: the query.
  QString value;
  QString filename;  // file only
  QString mimetype;  // file only
  Artifact artifact;
  WebSearchContent search;

  static MessageContent text(const QString& t) { return make(Kind::text, t); }
  static MessageContent image(const QString& url) { return make(Kind::image, url); }
  static MessageContent video(const QString& url) { return make(Kind::video, url); }
  static MessageContent music(const QString& url) { return make(Kind::music, url); }
  static MessageContent file(const QString& url, const QString& filename, const QString& mimetype);
  static MessageContent makeArtifact(const Artifact& a);
  static MessageContent thinking(const QString& t) { return make(Kind::thinking, t); }
  static MessageContent generating(const QString& label) { return make(Kind::generating, label); }
  static MessageContent makeSearch(const WebSearchContent& s);
  static MessageContent searchInProgress(const QString& query) { return make(Kind::searchInProgress, query); }
  static MessageContent unknown() { return {}; }

  static MessageContent fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const MessageContent& other) const;

 private:
  static MessageContent make(Kind kind, const QString& value);
};

struct ChatMessage {
  enum class Role { system, user, ai, assistant, tool };

  qint64 id = 0;
  QString createdAt;
  qint64 chatId = 0;
  Role role = Role::user;
  std::optional<QList<MessageContent>> content;
  std::optional<QString> providerId;
  double usageTokens = 0;

  // The texts of the text and thinking parts, one line feed between them.
  QString text() const;

  static ChatMessage fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const ChatMessage&) const = default;
};

QString toJsonText(ChatMessage::Role role);
std::optional<ChatMessage::Role> fromJsonText(const QString& text, ChatMessage::Role*);

// The links of the messages' image parts that parse as absolute addresses,
// in order; whatever their scheme (the loader decides what it fetches).
QList<QUrl> imageLinks(const QList<ChatMessage>& messages);

}  // namespace zorva
