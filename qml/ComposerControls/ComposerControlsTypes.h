/*
 * Registers the composer control classes with QML: each struct here only carries the macros, and
 * its QML_FOREIGN names the class that QML actually gets.
 */
#pragma once

#include "composercontrols/AgentModelChoice.h"
#include "composercontrols/ChatModelSource.h"
#include "composercontrols/ComposerMenus.h"
#include "composercontrols/ModelSelector.h"
#include "composercontrols/TooltipHub.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace zorva::composerviews {

struct TooltipHubForeign {
  Q_GADGET
  QML_FOREIGN(zorva::TooltipHub)
  QML_NAMED_ELEMENT(TooltipHub)
};

// With no QML name, this type can be reached through another object's property but not written or
// created in QML.
struct ChatModelSourceForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ChatModelSource)
  QML_ANONYMOUS
};

struct ChatModelMenuForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ChatModelMenu)
  QML_NAMED_ELEMENT(ChatModelMenu)
};

struct AgentModelMenusForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentModelMenus)
  QML_NAMED_ELEMENT(AgentModelMenus)
};

struct ModelSelectorControllerForeign {
  Q_GADGET
  QML_FOREIGN(zorva::ModelSelectorController)
  QML_NAMED_ELEMENT(ModelSelectorController)
};

// QML may use this name as a property's type, but creating one there fails with the message below.
struct AgentModelChoiceForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentModelChoice)
  QML_NAMED_ELEMENT(AgentModelChoice)
  QML_UNCREATABLE("implemented by the agent's view model")
};

}  // namespace zorva::composerviews
