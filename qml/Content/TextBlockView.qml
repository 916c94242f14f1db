import QtQuick
import Zorva.Ui
import Zorva.Content

// One header, list item or paragraph: read-only, selectable styled text.
TextEdit {
    id: root
    property var block
    property bool streaming: false
    property color textColor: ZorvaColor.textPrimary
    readonly property alias fill: filler

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    wrapMode: TextEdit.Wrap
    selectionColor: ZorvaColor.selectionPurple
    selectedTextColor: ZorvaColor.textPrimary
    activeFocusOnPress: true

    StyledTextFill {
        id: filler
        document: root.textDocument
        kind: "text"
        block: root.block
        streaming: root.streaming
        textColor: root.textColor
        dark: ZorvaColor.dark
    }
}
