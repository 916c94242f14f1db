#pragma once

#include "chat/ChatRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zorva::streaming {

// What the service's tool names stand for while an answer streams.
enum class ToolFamily { artifact, webSearch, video, image, document, other };

// The family of a tool's start or end event.
ToolFamily toolFamily(const QString& tool);
// The family of a tool's argument event ("tool_call_args"): video and
// document tools have no family of their own there, and image tools are
// recognised by a slightly different list of words.
ToolFamily argumentsToolFamily(const QString& tool);
// The generation type a tool start is tracked under for the completion
// notice ("image", "video", "search", "file"), or none.
std::optional<QString> generationTypeForTool(const QString& tool);

// The one-line status under the answer while a tool runs on its arguments.
QString toolStatusText(const QString& tool, const QJsonObject& args);

// The loading card shown while an artifact is being written.
MessageContent artifactPlaceholder();
bool hasArtifactPlaceholder(const QList<MessageContent>& parts);

// An image link the service sent, made safe to stand inside markdown: only
// http(s) with a host, percent-encoded so that brackets, parentheses, spaces,
// quotes and angle brackets cannot end the link early or add markup. None for
// anything else.
std::optional<QString> markdownSafeImageLink(const QString& link);

// The end of an image tool on the parts of the answer (the placeholder is
// replaced by the image, or by the service's explanation). `content` is the
// tool's content without a "loading" flag.
struct ImageEndOutcome {
  std::optional<QString> link;       // as the service sent it
  std::optional<QString> text;
  std::optional<int> removedPlaceholderAt;
};
ImageEndOutcome applyImageToolEnd(QList<MessageContent>& parts, const QJsonObject& content);

// Removes the generating placeholders of one type; returns how many.
int removeGeneratingParts(QList<MessageContent>& parts, const QString& type);

// A finished tool's part takes the place of the generating placeholders of its type, at the end.
void finishToolPart(QList<MessageContent>& parts, const QString& type, const MessageContent& part);

// Whether an image tool's content says the image is still being made.
bool isImageStillLoading(const std::optional<QJsonObject>& content);
// Whether an image tool's final content came without an image link: the
// service may then never end the stream, so the generation is finished for it.
bool imageEndNeedsSafetyFinish(const QJsonObject& content);

// The end of a video tool: its link, or else the service's explanation.
struct VideoToolResult {
  std::optional<QString> link;
  std::optional<QString> text;
};
VideoToolResult videoToolResult(const QJsonObject& content);

// The end of a document tool: the file and how to present it; none without a link.
struct FileToolResult {
  QString link;
  QString filename;
  QString mimeType;
};
std::optional<FileToolResult> fileToolResult(const std::optional<QJsonObject>& content);

// How many parts are of `kind`.
int countKind(const QList<MessageContent>& parts, MessageContent::Kind kind);

}  // namespace zorva::streaming
