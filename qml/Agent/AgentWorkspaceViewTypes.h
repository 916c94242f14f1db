#pragma once

#include "agentviewmodel/AgentDiffOutput.h"
#include "agentviewmodel/AgentSettingsPageModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The C++ parts of the agent's tool-result, audio and settings views.
namespace zorva::agentviews {

struct AgentDiffOutputForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentDiffOutput)
  QML_NAMED_ELEMENT(AgentDiffOutput)
};

struct AgentSettingsPageModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentSettingsPageModel)
  QML_NAMED_ELEMENT(AgentSettingsPageModel)
  QML_UNCREATABLE("made by the settings page, or handed to it")
};

// The settings page's model over the app's shared agent services, as the
// page makes it when the settings window shows the tab. (The base is named
// in full: Qt's type registrar finds a base class by its qualified name.)
class AgentSettingsModel : public zorva::AgentSettingsPageModel {
  Q_OBJECT
  QML_ELEMENT
 public:
  explicit AgentSettingsModel(QObject* parent = nullptr) : AgentSettingsPageModel(sharedDependencies(), parent) {}
};

}  // namespace zorva::agentviews
