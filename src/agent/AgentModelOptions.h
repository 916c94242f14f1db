#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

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

// The model every unknown or retired choice falls back to.
inline const QString defaultModelId = QStringLiteral("deepseek-v4-flash");

// Every model the agent knows, in menu order.
const QList<AgentModelOption>& modelOptions();
// The rows of modelOptions() whose id is in `availableIds`, in table order.
QList<AgentModelOption> availableOptions(const QStringList& availableIds);
// The ids of modelOptions(): what the app can run at all.
const QSet<QString>& supportedModelIds();
// Any stored or legacy model id mapped to one the app supports: renamed models
// to their successors, anything unknown (or nothing) to the default.
QString normalizedModel(const std::optional<QString>& id);
// The reasoning depths, shallowest first.
const QList<ThinkingLevel>& thinkingLevels();

}  // namespace agentmodels

}  // namespace zorva
