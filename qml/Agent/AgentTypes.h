/*
 * Registers the agent's C++ classes with QML from outside, so their own headers need no QML
 * macros. Each struct here is an empty carrier: Q_GADGET makes moc read it, QML_FOREIGN names the
 * class that is really registered, and QML_NAMED_ELEMENT gives the name the views write. The
 * classes' full headers are included because registration needs complete types. Where
 * QML_UNCREATABLE is present, QML knows the type but refuses to create one, and shows the given
 * text as the error.
 */
#pragma once

#include "agent/AgentSessionStore.h"
#include "agent/AgentUpdater.h"
#include "agentviewmodel/AgentMessageContent.h"
#include "agentviewmodel/AgentPlanModel.h"
#include "agentviewmodel/AgentScreen.h"
#include "agentviewmodel/AgentSidebarTab.h"
#include "agentviewmodel/AgentSidebarModel.h"
#include "agentviewmodel/AgentSkillsPage.h"
#include "agentviewmodel/AgentViewModel.h"
#include "agentviewmodel/AgentWindowWorkspace.h"
#include "agentviewmodel/KeyedRowsModel.h"

#include <QObject>
#include <QtQml/qqml.h>

// The agent screens' C++ parts as their views use them.
namespace zorva::agentviews {

// Without QML_UNCREATABLE a view may create the object itself, so the class must stay default
// constructible. The same holds for AgentScreen, AgentMessageContent and AgentSidebarModel below.
struct AgentSkillsPageForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentSkillsPage)
  QML_NAMED_ELEMENT(AgentSkillsPage)
};

// Registered although views cannot create it, so that QML can name the type and resolve the
// members of an instance it is handed.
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

struct AgentScreenForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentScreen)
  QML_NAMED_ELEMENT(AgentScreen)
};

struct AgentMessageContentForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentMessageContent)
  QML_NAMED_ELEMENT(AgentMessageContent)
};

struct AgentSidebarModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentSidebarModel)
  QML_NAMED_ELEMENT(AgentSidebarModel)
};

struct AgentTasksModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentTasksModel)
  QML_NAMED_ELEMENT(AgentTasksModel)
  QML_UNCREATABLE("owned by the side panel's model")
};

struct AgentViewModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentViewModel)
  QML_NAMED_ELEMENT(AgentViewModel)
  QML_UNCREATABLE("one per window, made by the window")
};

struct AgentMessageListModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentMessageListModel)
  QML_NAMED_ELEMENT(AgentMessageListModel)
  QML_UNCREATABLE("owned by the agent view model")
};

struct AgentPlanModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentPlanModel)
  QML_NAMED_ELEMENT(AgentPlanModel)
  QML_UNCREATABLE("owned by the agent view model")
};

// The window's agent workspace, the runtime's updater and the session store,
// which the screen and the panel are handed.
struct AgentWindowWorkspaceForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentWindowWorkspace)
  QML_NAMED_ELEMENT(AgentWindowWorkspace)
  QML_UNCREATABLE("one per window, made by the window")
};

// The panel's tabs, as the workspace names the one shown (Zorva.Main, above
// this module, names them for its toolbar too).
namespace AgentSidebarTabForeign {
// A namespace has no instances, so Q_NAMESPACE and QML_FOREIGN_NAMESPACE take the place of the
// structs' Q_GADGET and QML_FOREIGN; QML reads enum values through the name.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(zorva::AgentSidebarTabs)
QML_NAMED_ELEMENT(AgentSidebarTab)
}  // namespace AgentSidebarTabForeign

struct AgentUpdaterForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentUpdater)
  QML_NAMED_ELEMENT(AgentUpdater)
  QML_UNCREATABLE("the app's shared one, or a test's")
};

struct AgentSessionStoreForeign {
  Q_GADGET
  QML_FOREIGN(zorva::AgentSessionStore)
  QML_NAMED_ELEMENT(AgentSessionStore)
  QML_UNCREATABLE("the app's shared one, or a test's")
};

struct KeyedRowsModelForeign {
  Q_GADGET
  QML_FOREIGN(zorva::KeyedRowsModel)
  QML_NAMED_ELEMENT(KeyedRowsModel)
  QML_UNCREATABLE("owned by an agent view's model")
};

}  // namespace zorva::agentviews
