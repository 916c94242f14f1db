#pragma once

#include <QObject>

namespace zorva {

// The agent's right-hand panel tabs, in the toolbar's order.
class AgentSidebarTabs {
  Q_GADGET
 public:
  enum class Tab { Git, Terminal, Tasks, Plan };
  Q_ENUM(Tab)
};
using AgentSidebarTab = AgentSidebarTabs::Tab;

}  // namespace zorva
