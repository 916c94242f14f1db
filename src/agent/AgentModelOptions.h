#pragma once

#include <QList>
#include <QString>

namespace zorva {

// One model the agent may run with: the id the runtime and the model proxy
// receive, its display name and the relative cost of a request with it.
struct AgentModelOption {
  QString id;
  QString name;
  double multiplier = 1.0;
  bool isPremium = false;
  bool operator==(const AgentModelOption& other) const {
    // Compared as numbers, so 0.0 and -0.0 are equal.
    return id == other.id && name == other.name && multiplier == other.multiplier && isPremium == other.isPremium;
  }
};

// One depth of the agent's reasoning: the id the runtime receives, its title and symbol.
struct ThinkingLevel {
  QString id;
  QString name;
  QString icon;
};

namespace agentmodels {

// Every model the agent knows, in menu order.
const QList<AgentModelOption>& modelOptions();
// The rows of modelOptions() whose id is in `availableIds`, in table order.
QList<AgentModelOption> availableOptions(const QStringList& availableIds);
// The reasoning depths, shallowest first.
const QList<ThinkingLevel>& thinkingLevels();

}  // namespace agentmodels

}  // namespace zorva
