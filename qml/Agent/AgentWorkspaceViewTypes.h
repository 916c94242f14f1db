#pragma once

#include "agentviewmodel/AgentDiffOutput.h"

#include <QObject>
#include <QtQml/qqml.h>

// The C++ parts of the agent's tool-result, audio and settings views.
namespace zorva::agentviews {

struct AgentDiffOutputForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentDiffOutput)
  QML_NAMED_ELEMENT(AgentDiffOutput)
};

}  // namespace zorva::agentviews
