#pragma once

#include "agentviewmodel/AgentSkillsPage.h"

#include <QObject>
#include <QtQml/qqml.h>

// The agent screens' C++ parts as their views use them.
namespace zorva::agentviews {

struct AgentSkillsPageForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentSkillsPage)
  QML_NAMED_ELEMENT(AgentSkillsPage)
};

struct SkillRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::SkillRowsModel)
  QML_NAMED_ELEMENT(SkillRowsModel)
  QML_UNCREATABLE("owned by the skills page")
};

struct MarketplaceResultsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::MarketplaceResultsModel)
  QML_NAMED_ELEMENT(MarketplaceResultsModel)
  QML_UNCREATABLE("owned by the skills page")
};

}  // namespace zorva::agentviews
