#pragma once

// The composer's agent seam filled as the agent's view model will fill it:
// the chosen model and depth, and the available rows out of the agent table.
#include "composercontrols/AgentModelChoice.h"

#include <QStringList>

namespace zorva::test {

class AgentChoiceStandIn : public AgentModelChoice {
  Q_OBJECT
 public:
  using AgentModelChoice::AgentModelChoice;
  QString selectedModel() const override { return model; }
  void setSelectedModel(const QString& id) override {
    ++modelWrites;
    model = id;
    Q_EMIT modelChoiceChanged();
  }
  QString thinkingLevel() const override { return level; }
  void setThinkingLevel(const QString& id) override {
    ++levelWrites;
    level = id;
    Q_EMIT modelChoiceChanged();
  }
  QStringList availableModelIds() const override { return availableIds; }

  QString model = QStringLiteral("auto");
  QString level = QStringLiteral("medium");
  QStringList availableIds;
  int modelWrites = 0;
  int levelWrites = 0;
};

}  // namespace zorva::test
