#pragma once

#include <QJsonObject>
#include <QString>

namespace zorva::agentdisplay {

// The one-line summary of a tool call's arguments that the tool-call rows and
// the diff header show: the field that says what the call is about (the
// command, the path, the query, the start of a prompt), chosen by the exact
// tool name; for a tool without a rule, the arguments as compact JSON.
// Only string values are shown; lengths count user-perceived characters.
QString formatToolArguments(const QString& name, const QJsonObject& arguments);

}  // namespace zorva::agentdisplay
