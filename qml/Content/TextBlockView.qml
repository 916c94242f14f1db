import QtQuick
import Zorva.Ui
import Zorva.Content

// A run of headers, list items and paragraphs (or one of them): read-only,
// selectable styled text, one paragraph per block.
TextEdit {
    id: root
    // A run's blocks, or one block.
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

    onWidthChanged: filler.relayout()
    // A long paragraph is held in pieces: copied, it reads as one.
    Keys.onPressed: (event) => {
        if (event.matches(StandardKey.Copy) && selectionStart !== selectionEnd) {
            ContentTools.copyText(filler.selectedText(selectionStart, selectionEnd))
            event.accepted = true
        }
    }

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
