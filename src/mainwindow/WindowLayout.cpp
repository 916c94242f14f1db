/*
 * Answers the main window's layout questions as pure functions of the section, an agent snapshot
 * and a few flags. Nothing is stored here, so callers must ask again after an input changes.
 */
#include "mainwindow/WindowLayout.h"

#include <algorithm>

namespace zorva::windowlayout {

bool isAgentSide(SidebarSection section) {
  return section == SidebarSection::Agent || section == SidebarSection::AgentSkills;
}

QString newChatHelp(SidebarSection section) {
  return section == SidebarSection::Agent ? QStringLiteral("Новая сессия агента") : QStringLiteral("Новый чат");
}

// A null name means no chat is open and gives the app's title; the pointer is read only after that
// check.
QString windowTitle(SidebarSection section, const QString* activeChatName) {
  // A project page or another section is not the open chat.
  return activeChatName && section == SidebarSection::Chats ? *activeChatName : QStringLiteral("Zorva AI");
}

bool composerVisible(SidebarSection section, const AgentState&) {
  // The agent's screen has a composer of its own.
  return section == SidebarSection::Chats;
}

bool agentPanelVisible(SidebarSection section, const AgentState& agent) {
  return section == SidebarSection::Agent && agent.present && agent.showSidebar;
}

bool agentPanelControlsVisible(SidebarSection section, const AgentState& agent) {
  return section == SidebarSection::Agent && agent.present;
}

bool quickPromptsVisible(SidebarSection section, const AgentState& agent, bool dismissed) {
  if (section != SidebarSection::Agent || !agent.present) return false;
  // One message, any typed text or an earlier dismissal is enough to hide the prompts, even with
  // the runtime ready.
  if (agent.hasMessages || !agent.inputEmpty || dismissed) return false;
  return agent.runtimeReady;
}

bool scrollToBottomVisible(bool hasMessages, bool readerLeftEnd, bool inputFocused, bool textArrivingBelow) {
  if (!hasMessages) return false;
  return (readerLeftEnd && !inputFocused) || textArrivingBelow;
}

// Limits both ends: 250 becomes 300, 720 becomes 600, and 360 stays.
double clampAgentPanelWidth(double width) { return std::max(minAgentPanelWidth, std::min(maxAgentPanelWidth, width)); }

}  // namespace zorva::windowlayout
