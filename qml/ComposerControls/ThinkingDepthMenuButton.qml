import QtQuick
import Zorva.ComposerControls

// The agent section's reasoning-depth menu: the chosen depth's name ("Думать"
// when unknown), the six depths; a choice becomes the agent's depth.
// Ctrl+Shift+T opens it. `agent` is the agent's AgentModelChoice.
InputBarMenuButton {
    id: button
    objectName: "thinkingDepthMenuButton"
    property QtObject agent: null

    AgentModelMenus { id: source; agent: button.agent }

    label: source.thinkingLabel
    tooltip: "Глубина размышлений"
    shortcutKey: "t"
    shortcutDisplay: "Ctrl+Shift+T"
    shortcutModifiers: ["command", "shift"]
    items: source.thinkingItems
    selected: source.thinkingLevel
    onItemSelected: (id) => source.selectThinkingLevel(id)
}
