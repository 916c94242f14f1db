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

}  // namespace zorva
