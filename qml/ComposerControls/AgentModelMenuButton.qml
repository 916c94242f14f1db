import QtQuick
import Zorva.ComposerControls

// The agent section's model menu: the chosen model's name, each available
// model with its cost multiplier; a choice becomes the agent's model.
// Ctrl+Shift+M opens it. `agent` is the agent's AgentModelChoice.
InputBarMenuButton {
    id: button
    objectName: "agentModelMenuButton"
    property QtObject agent: null

    AgentModelMenus { id: source; agent: button.agent }

    label: source.modelLabel
    tooltip: "Выберите модель"
    shortcutKey: "m"
    shortcutDisplay: "Ctrl+Shift+M"
    shortcutModifiers: ["command", "shift"]
    items: source.modelItems
    selected: source.selectedModel
    onItemSelected: (id) => source.selectModel(id)
}
