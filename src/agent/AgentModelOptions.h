#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zorva {

// A model the agent runtime can be asked to use, with its price relative to
// the cheapest ones.
struct AgentModelOption {
  QString id;
  QString name;
  double multiplier = 1.0;
};

// A depth of the agent's reasoning, as the runtime's `--thinking` takes it.
struct AgentThinkingLevel {
  QString id;
  QString name;
  QString icon;
};

namespace agentmodels {

// Every model the client knows, in the order the menus list them.
const QList<AgentModelOption>& modelOptions();
// The known models whose id the proxy offers, in the table's order.
QList<AgentModelOption> availableOptions(const QStringList& availableIds);
// Deepest last.
const QList<AgentThinkingLevel>& thinkingLevels();

}  // namespace agentmodels

}  // namespace zorva
