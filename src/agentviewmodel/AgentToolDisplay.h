#pragma once

#include "agentviewmodel/AgentRecords.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zorva::agentdisplay {

// The one-line summary of a tool call's arguments that the tool-call rows and
// the diff header show: the field that says what the call is about (the
// command, the path, the query, the start of a prompt), chosen by the exact
// tool name; for a tool without a rule, the arguments as compact JSON.
// Only string values are shown; lengths count user-perceived characters.
QString formatToolArguments(const QString& name, const QJsonObject& arguments);

// ---- How a tool call is presented -------------------------------------------
// Four places show a tool call, each with its own table on purpose: the
// inline row inside a reply (symbol and English label), the side panel's row
// (symbol only; it has no row for "apply_patch"), the streaming status line
// (symbol, Russian phrase, colour; it names fewer tools) and a background
// session's chip (media tools only). Names are matched in lower case; a name
// in no table gets "gearshape".

// The inline row's symbol.
QString inlineIcon(const QString& toolName);
// The inline row's label; a name in no table is shown as received.
QString inlineLabel(const QString& toolName);
// The file-changing tools, whose output opens as a diff.
bool opensAsDiff(const QString& toolName);
// The side panel row's symbol.
QString sidebarIcon(const QString& toolName);

// The colour of the status line's symbol: two of the palette's colours, or
// one of three fixed ones (blue 35,131,226; green 34,197,94; orange 245,158,11).
enum class StatusColor { tertiary, accent, blue, green, orange };
QString statusColorName(StatusColor color);

// What the status line of a streaming reply says the agent is doing; none
// once text has come and no tool was called.
struct StreamingStatus {
  QString icon;
  QString text;
  StatusColor color = StatusColor::tertiary;
  bool operator==(const StreamingStatus&) const = default;
};
std::optional<StreamingStatus> streamingStatus(const AgentMessage& message);

// A background session's chip: a symbol and a short phrase for the tool it
// runs (a media tool), else "Агент работает".
QString chipIcon(const std::optional<QString>& toolName);
QString chipLabel(const std::optional<QString>& toolName);

// The six tools whose calls make media (exact names).
bool isMediaTool(const QString& toolName);
// A media tool's call in the reply has not finished yet.
bool hasMediaToolInProgress(const AgentMessage& message);

// A reply's text as shown and copied: without the runtime's "NO_REPLY"
// marker (with the line feed before or after it), trimmed.
QString replyText(const QString& text);
// One text event of a streaming reply: the marker removed, trimmed.
QString eventText(const QString& content);

}  // namespace zorva::agentdisplay
