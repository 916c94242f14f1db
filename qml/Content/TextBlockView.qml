pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui
import Zorva.Content

// A run of headers, list items and paragraphs (or one of them): read-only,
// selectable styled text, one paragraph per block. A long run is shown as a
// column of text items of about a thousand characters each, so a run that
// grows while an answer streams changes only its last item; the items
// select, select all and copy as one text.
TextSelectionArea {
    id: root
    // A run's blocks, or one block.
    property var block
    // Or the "block" role of a row of a model, read in C++.
    property MessageContentModel source: null
    property int sourceRow: -1
    property bool streaming: false
    property color textColor: ZorvaColor.textPrimary
    // The first item's filler and document (a short run has only it).
    property TextEdit firstPiece: null
    property StyledTextFill firstFill: null
    readonly property QtObject fill: firstPiece ? firstFill : null
    readonly property QtObject textDocument: firstPiece ? firstPiece.textDocument : null

    implicitHeight: column.height
    Keys.onPressed: (event) => root.handleKey(event)

    function handleKey(event) {
        // StandardKey: an enum of Qt's key sequences that Qt 6.4's qmllint does not know.
        if (event.matches(StandardKey.Copy) && root.selectedText !== "") { // qmllint disable unqualified
            ContentTools.copyText(root.selectedText)
            event.accepted = true
        } else if (event.matches(StandardKey.SelectAll)) { // qmllint disable unqualified
            root.selectAll()
            event.accepted = true
        }
    }

    Column {
        id: column
        width: root.width

        Repeater {
            model: TextSlices {
                block: root.source ? undefined : root.block
                source.model: root.source
                source.row: root.sourceRow
                streaming: root.streaming
                width: root.width
            }

            // Far outside the scrolling view an item is hidden (its slot
            // keeps its height), so a frame neither walks nor draws it.
            delegate: Item {
                id: slot
                required property int index
                required property var slice
                required property string joinBefore
                required property real gapAbove

                width: column.width
                height: piece.height

                TextEdit {
                    id: piece
                    readonly property string joinBefore: slot.joinBefore
                    readonly property alias fill: filler

                    objectName: "textPiece" + slot.index
                    visible: slot.y + slot.height >= band.top && slot.y <= band.bottom
                    width: slot.width
                    topPadding: slot.gapAbove
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    wrapMode: TextEdit.Wrap
                    selectionColor: ZorvaColor.selectionPurple
                    selectedTextColor: ZorvaColor.textPrimary
                    activeFocusOnPress: true

                    Component.onCompleted: if (slot.index === 0) {
                        root.firstFill = filler
                        root.firstPiece = piece
                    }
                    Keys.onPressed: (event) => root.handleKey(event)

                    StyledTextFill {
                        id: filler
                        document: piece.textDocument
                        kind: "slice"
                        block: slot.slice
                        textColor: root.textColor
                        dark: ZorvaColor.dark
                    }
                }
            }
        }
    }

    ViewportBand {
        id: band
        target: column
    }
}
