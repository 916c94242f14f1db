/*
 * Builds the live records and converts tool calls to and from their stored form. Values are given
 * by position, so these lists must keep the order of the fields in the structs. Each live record
 * made here gets a new id, so a tool call stored and read back keeps its contents but does not
 * compare equal to the original.
 */
#include "agentviewmodel/AgentRecords.h"

namespace zorva {

AgentToolCall AgentToolCall::started(const QString& name, const QString& input) {
  return {QUuid::createUuid(), name, input, QString(), 0, false};
}

StoredToolCall AgentToolCall::toStored() const {
  return {id.toString(QUuid::WithoutBraces).toUpper(), name, input, output, duration, isComplete};
}

AgentToolCall AgentToolCall::fromStored(const StoredToolCall& stored) {
  return {QUuid::createUuid(), stored.name, stored.input, stored.output, stored.duration, stored.isComplete};
}

AgentMessage AgentMessage::user(const QString& text, const QList<AgentAttachment>& attachments, const QDateTime& now) {
  return {QUuid::createUuid(), AgentMessageRole::user, text, attachments, {}, {}, {}, false, std::nullopt, now};
}

AgentMessage AgentMessage::assistantText(const QString& text, const QDateTime& now) {
  return {QUuid::createUuid(), AgentMessageRole::assistant, text, {}, {}, {}, {}, false, std::nullopt, now};
}

AgentMessage AgentMessage::streamingReply(const QDateTime& now) {
  return {QUuid::createUuid(), AgentMessageRole::assistant, QString(), {}, {}, {}, {}, true, std::nullopt, now};
}

AgentChatEvent AgentChatEvent::textEvent(const QString& content) {
  return {Kind::text, QUuid::createUuid(), content, {}};
}

AgentChatEvent AgentChatEvent::toolCallEvent(const AgentToolCall& call) {
  // The event has an id of its own, separate from the id inside the copied call.
  return {Kind::toolCall, QUuid::createUuid(), QString(), call};
}

}  // namespace zorva
