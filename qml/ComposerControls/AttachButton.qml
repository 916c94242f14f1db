import QtQuick
import Zorva.Ui
import Zorva.ComposerControls

// The composer's attach button: "+" with the tooltip "Прикрепить файл" and
// the badge "Ctrl+U"; a click or Ctrl+U (also in the text field and on any
// keyboard layout) emits clicked(), on which the bar opens its file picker.
InputBarIconButton {
    id: attach
    objectName: "attachButton"
    systemImage: "plus"
    tooltip: "Прикрепить файл"
    shortcut: "Ctrl+U"

    KeyboardShortcut {
        enabled: attach.enabled
        key: "u"
        modifiers: ["command"]
        onActivated: attach.clicked()
    }
}
