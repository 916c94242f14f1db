#pragma once

#include "chat/ChatRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zorva {

// A loose text record some frames of the service arrive in.
struct ToolContent {
  std::optional<QString> type;
  std::optional<QString> text;
  std::optional<QString> content;
  std::optional<QString> event;
  std::optional<QString> tool;
  std::optional<QString> thinkingText;  // not coded
  bool isComplete = false;              // not coded

  static ToolContent fromJson(const json::Object& o);
  QJsonObject toJson() const;
  bool operator==(const ToolContent&) const = default;
};

struct ToolContentWrapper {
  QString event;
  ToolContent data;

  static ToolContentWrapper fromJson(const json::Object& o);
  QJsonObject toJson() const;
};

// What the rest of the app sees of the chat socket.
struct SocketEvent {
  enum class Kind {
    disconnected,
    textChunk,
    thinkingChunk,
    toolStart,
    toolEnd,
    creation,
    artifactChunk,
    message,
    error,
    connected,
    streamEnd
  };

  Kind kind = Kind::streamEnd;
  // textChunk, thinkingChunk: the chunk; error: the message; disconnected: the
  // error's description when there was one.
  QString text;
  std::optional<QString> disconnectError;  // disconnected only
  QString tool;                            // toolStart, toolEnd, artifactChunk
  std::optional<QJsonObject> toolContent;  // toolEnd
  QJsonObject args;                        // artifactChunk
  std::optional<Chat> chat;                // creation
  std::optional<ToolContent> message;      // message
  std::optional<qint64> chatId;            // error

  static SocketEvent disconnected(std::optional<QString> error = std::nullopt);
  static SocketEvent textChunk(const QString& content);
  static SocketEvent thinkingChunk(const QString& content);
  static SocketEvent toolStart(const QString& tool);
  static SocketEvent toolEnd(const QString& tool, std::optional<QJsonObject> content);
  static SocketEvent creation(const Chat& chat);
  static SocketEvent artifactChunk(const QString& tool, const QJsonObject& args);
  static SocketEvent error(std::optional<qint64> chatId, const QString& message);
  static SocketEvent connected();
  static SocketEvent streamEnd();

  bool operator==(const SocketEvent&) const = default;
};

// An uploaded file a message refers to.
struct FileReference {
  QString url;
  QString filename;
  QString mimeType;
};

namespace frames {

QJsonObject createChat(const QString& model, const QString& text, const QStringList& imageUrls,
                       const QList<FileReference>& fileUrls, std::optional<qint64> projectId);
QJsonObject sendMessage(qint64 chatId, const QString& text, const QStringList& imageUrls,
                        const QList<FileReference>& fileUrls);
QJsonObject abort(qint64 chatId);

// Decodes one incoming text frame into zero, one or two events.
QList<SocketEvent> decode(const QString& frame);

}  // namespace frames

}  // namespace zorva
