#pragma once

#include "agent/AgentSessionRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace zorva {

// The agent workspace's live conversation, as the view model holds it while
// runs stream in. The stored form (AgentSession, StoredAgentMessage) belongs to
// the session store; AgentAttachment is shared by both.

enum class AgentMessageRole { user, assistant };

// One tool call inside an assistant reply and in the side panel. Its id is the
// workspace's own, never the runtime's tool-call id.
struct AgentToolCall {
  QUuid id;
  QString name;
  QString input;   // the one-line summary of the arguments (agentdisplay::formatToolArguments)
  QString output;  // empty until the call completes
  double duration = 0;  // seconds, as the runtime reports it; 0 until completion
  bool isComplete = false;

  // A running call, just started.
  static AgentToolCall started(const QString& name, const QString& input);
  // The stored form: the id as upper-case hyphenated text, the rest copied.
  StoredToolCall toStored() const;
  // A call read back from a stored session gets a fresh id.
  static AgentToolCall fromStored(const StoredToolCall& stored);

  bool operator==(const AgentToolCall&) const = default;
};

// One message of the live conversation. Identified by `id`; no equality of
// its own (two equal-looking replies are still two messages).
struct AgentMessage {
  QUuid id;
  AgentMessageRole role = AgentMessageRole::user;
  // For the assistant: the accumulated transcript text, with the markdown image
  // references the run appends for generated pictures.
  QString text;
  QList<AgentAttachment> attachments;  // the user's files; empty for the assistant
  QList<AgentToolCall> toolCalls;      // in the order they started
  QStringList audioFilePaths;          // as the transcript reports them, in arrival order
  QStringList videoFilePaths;
  bool isStreaming = false;
  std::optional<double> duration;  // seconds from run start to end; absent while running and on user messages
  QDateTime timestamp;

  // The user's message as sent: no tool calls, no media, not streaming.
  static AgentMessage user(const QString& text, const QList<AgentAttachment>& attachments, const QDateTime& now);
  // A finished assistant message carrying only text (a preparation error, say).
  static AgentMessage assistantText(const QString& text, const QDateTime& now);
  // The empty reply a run fills while it streams.
  static AgentMessage streamingReply(const QDateTime& now);
};

// One entry of the ordered log of what a run produced: text since the last
// tool call, or a tool call (a copy, completed in place).
struct AgentChatEvent {
  enum class Kind { text, toolCall };

  Kind kind = Kind::text;
  QUuid id;
  QString content;     // text
  AgentToolCall call;  // toolCall

  static AgentChatEvent textEvent(const QString& content);
  static AgentChatEvent toolCallEvent(const AgentToolCall& call);

  bool operator==(const AgentChatEvent&) const = default;
};

// One line of the runtime's diagnostic log.
struct TerminalLine {
  QUuid id;
  QString text;

  static TerminalLine make(const QString& text) { return {QUuid::createUuid(), text}; }
  bool operator==(const TerminalLine&) const = default;
};

// One step of the plan checklist taken from the agent's words.
struct AgentPlanItem {
  QUuid id;
  QString text;
  bool isCompleted = false;

  bool operator==(const AgentPlanItem&) const = default;
};

// The right-hand panel's tabs are AgentSidebarTabs::Tab (AgentSidebarTab.h):
// their Q_ENUM keys "Git", "Terminal", "Tasks", "Plan" are the tabs' raw values.

// A session generating while another one is shown, for the background chips.
struct BackgroundTaskInfo {
  QString sessionId;
  double elapsed = 0;               // seconds since that run started
  std::optional<QString> toolName;  // the tool the run is busy with, if any

  bool operator==(const BackgroundTaskInfo&) const = default;
};

}  // namespace zorva
