pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zorva.Ui
import Zorva.Content

// A fenced code block: a card with the language in capitals and a copy
// button, and highlighted code that scrolls sideways instead of wrapping.
Item {
    id: root
    property string language
    property string code
    // Or the "code" role of a row of a model, read in C++: a growing block's
    // code never passes through the script engine.
    property MessageContentModel source: null
    property int sourceRow: -1
    readonly property bool hasHeader: language !== ""
    readonly property alias codeText: codeEdit
    readonly property alias copyButton: copy
    readonly property real cardHeight: card.height

    implicitHeight: card.height + 32
    // The width of the longest line of any of the code's items.
    property real codeWidth: 0

    function measure() {
        let widest = 0
        for (let i = 0; i < codePieces.count; ++i) {
            const piece = codePieces.itemAt(i)
            if (piece) widest = Math.max(widest, piece.fill.naturalWidth)
        }
        codeWidth = widest
    }

    Item {
        id: card
        y: 16
        width: root.width
        height: column.height

        Rectangle {
            anchors.fill: parent
            radius: ZorvaMetrics.radiusL
            color: ZorvaColor.codeBlockBackground
        }

        Column {
            id: column
            width: parent.width

            RoundedFill {
                id: header
                visible: root.hasHeader
                width: parent.width
                height: visible ? Math.max(languageLabel.implicitHeight, copy.implicitHeight) + 20 : 0
                color: Qt.tint(ZorvaColor.background, ZorvaColor.withOpacity(ZorvaColor.codeBlockBackground, 0.8))
                bottomRounded: false

                ZorvaText {
                    id: languageLabel
                    objectName: "languageLabel"
                    anchors.left: parent.left
                    anchors.leftMargin: ZorvaMetrics.spacingXL
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.language.toUpperCase()
                    style: ZorvaFont.codeFootnote
                    weight: Font.Bold
                    color: ZorvaColor.textSecondary
                }

                AbstractButton {
                    id: copy
                    objectName: "copyButton"
                    anchors.right: parent.right
                    anchors.rightMargin: ZorvaMetrics.spacingXL
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 24
                    implicitHeight: 24
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Копировать код"
                    onClicked: ContentTools.copyText(codeSlices.code)
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()

                    contentItem: AppIcon {
                        systemName: "doc.on.doc"
                        size: ZorvaMetrics.iconL
                        color: ZorvaColor.textSecondary
                    }
                    background: Rectangle {
                        radius: ZorvaMetrics.radiusS
                        color: copy.hovered ? ZorvaColor.hoverFill : "transparent"
                        border.width: copy.visualFocus ? 2 : 0
                        border.color: ZorvaColor.accent
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: ZorvaColor.codeBoxEdge
                }
            }

            Flickable {
                id: scroller
                objectName: "codeScroller"
                width: parent.width
                height: codeEdit.height + 32
                contentWidth: codeEdit.width + 32
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width
                clip: true

                // The code as a column of text items of a few dozen lines
                // each (a growing block changes only its last), selected
                // and copied as one text.
                TextSelectionArea {
                    id: codeEdit
                    objectName: "codeText"
                    x: 16
                    y: 16
                    // As wide as the longest line, measured as lines arrive:
                    // left to measure itself, the item would lay the whole
                    // code out again after every chunk.
                    width: Math.ceil(root.codeWidth) + 1
                    implicitHeight: codeColumn.height
                    Keys.onPressed: (event) => codeEdit.handleKey(event)

                    function handleKey(event) {
                        // StandardKey: an enum of Qt's key sequences that Qt 6.4's qmllint does not know.
                        if (event.matches(StandardKey.Copy) && codeEdit.selectedText !== "") { // qmllint disable unqualified
                            ContentTools.copyText(codeEdit.selectedText)
                            event.accepted = true
                        } else if (event.matches(StandardKey.SelectAll)) { // qmllint disable unqualified
                            codeEdit.selectAll()
                            event.accepted = true
                        }
                    }

                    Column {
                        id: codeColumn
                        Repeater {
                            id: codePieces
                            model: CodeSlices {
                                id: codeSlices
                                code: root.source ? "" : root.code
                                source.model: root.source
                                source.row: root.sourceRow
                                language: root.language
                            }
                            // Far outside the scrolling view an item is
                            // hidden (its slot keeps its height).
                            delegate: Item {
                                id: codeSlot
                                required property int index
                                required property var slice
                                required property string joinBefore
                                readonly property alias fill: codeFill
                                width: codeEdit.width
                                height: codePiece.height

                                TextEdit {
                                    id: codePiece
                                    readonly property string joinBefore: codeSlot.joinBefore
                                    objectName: "codePiece" + codeSlot.index
                                    visible: codeSlot.y + codeSlot.height >= codeBand.top && codeSlot.y <= codeBand.bottom
                                    width: codeSlot.width
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.NoWrap
                                    font: ZorvaFont.code
                                    selectionColor: ZorvaColor.selectionPurple
                                    Keys.onPressed: (event) => codeEdit.handleKey(event)

                                    StyledTextFill {
                                        id: codeFill
                                        document: codePiece.textDocument
                                        kind: "codeSlice"
                                        block: codeSlot.slice
                                        textColor: ZorvaColor.textPrimary
                                        dark: ZorvaColor.dark
                                        onFilled: root.measure()
                                    }
                                }
                            }
                        }
                    }

                    ViewportBand {
                        id: codeBand
                        target: codeColumn
                    }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: ZorvaMetrics.radiusL
            border.width: 1
            border.color: ZorvaColor.codeBoxEdge
        }
    }
}
