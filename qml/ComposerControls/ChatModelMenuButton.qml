import QtQuick
import Zorva.ComposerControls

// The chat section's model menu: the selected model's name, every model of
// the picker as an entry; a choice becomes the chat view model's model.
// Ctrl+Shift+M opens it.
InputBarMenuButton {
    id: button
    objectName: "chatModelMenuButton"
    property QtObject viewModel: null

    ChatModelMenu { id: source; viewModel: button.viewModel }

    label: source.label
    tooltip: "Выберите модель"
    shortcutKey: "m"
    shortcutDisplay: "Ctrl+Shift+M"
    shortcutModifiers: ["command", "shift"]
    items: source.items
    selected: source.selected
    onItemSelected: (id) => source.select(id)
}
