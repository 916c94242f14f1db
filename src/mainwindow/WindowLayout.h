#pragma once

#include "mainwindow/SidebarSection.h"

#include <QString>

namespace zorva::windowlayout {

// What the main window's layout rules read of the window's agent.
struct AgentState {
  bool present = false;       // the window has an agent workspace
  bool runtimeReady = false;  // installed and not being updated
  bool showSidebar = false;   // the workspace wants its right-hand panel
  bool hasMessages = false;   // the session shown has messages
  bool inputEmpty = true;     // nothing typed for the agent
};

// The agent side of the toolbar's switch: the agent and its skills.
bool isAgentSide(SidebarSection section);
// The toolbar's "new" button's help text.
QString newChatHelp(SidebarSection section);
// The window's title: the open chat's name only while chats are what it shows.
QString windowTitle(SidebarSection section, const QString* activeChatName);

bool composerVisible(SidebarSection section, const AgentState& agent);
bool agentPanelVisible(SidebarSection section, const AgentState& agent);
bool agentPanelControlsVisible(SidebarSection section, const AgentState& agent);
bool quickPromptsVisible(SidebarSection section, const AgentState& agent, bool dismissed);

// The scroll-to-bottom button: shown when the reader left the end and is not
// typing, and whenever an answer arrives out of sight, typing or not.
bool scrollToBottomVisible(bool hasMessages, bool readerLeftEnd, bool inputFocused, bool textArrivingBelow);

constexpr double minAgentPanelWidth = 300;
constexpr double maxAgentPanelWidth = 600;
constexpr double defaultAgentPanelWidth = 360;
double clampAgentPanelWidth(double width);

}  // namespace zorva::windowlayout
