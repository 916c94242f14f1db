#pragma once

#include <QObject>

namespace zorva {

// The sections of the main window, in the sidebar's order; chats is where a
// window opens. The sidebar switches them, the detail column shows one.
class SidebarSections {
  Q_GADGET
 public:
  enum class Section { Chats, Media, Projects, Agent, AgentSkills };
  Q_ENUM(Section)
};
using SidebarSection = SidebarSections::Section;

// The agent's right-hand panel tabs, in the toolbar's order.
class AgentSidebarTabs {
  Q_GADGET
 public:
  enum class Tab { Git, Terminal, Tasks, Plan };
  Q_ENUM(Tab)
};
using AgentSidebarTab = AgentSidebarTabs::Tab;

}  // namespace zorva
