import QtQuick
import Zorva.Ui
import Zorva.WebContent
import Zorva.Content

// A paragraph that holds inline formulas: its text pieces and its formulas
// side by side in one flow that wraps like words, 12 below. A text piece is
// as wide as its text (at most the paragraph's width, where it wraps); a
// formula sits in a 24-high box of the line, its page centred on it.
Item {
    id: root
    property var block
    property color textColor: ZorvaColor.textPrimary
    readonly property alias flow: flow

    implicitHeight: flow.height + 12

    FlowLayout {
        id: flow
        objectName: "inlineFlow"
        width: root.width
        spacing: ZorvaMetrics.spacingXS

        Repeater {
            model: ContentTools.inlineParts(root.block)

            // The pieces read the paragraph across their components; a Loader
            // cannot make bound components in Qt 6.4 (docs/architecture.md, the UI kit).
            // qmllint disable unqualified
            delegate: Loader {
                id: part
                required property var modelData
                sourceComponent: part.modelData.isLatex ? formulaPiece : textPiece

                Component {
                    id: textPiece
                    TextEdit {
                        id: piece
                        objectName: "inlineText"
                        width: Math.min(Math.ceil(implicitWidth), Math.max(root.width, 1))
                        bottomPadding: ZorvaMetrics.spacingXS
                        readOnly: true
                        selectByMouse: true
                        selectByKeyboard: true
                        wrapMode: TextEdit.Wrap
                        selectionColor: ZorvaColor.selectionPurple
                        selectedTextColor: ZorvaColor.textPrimary
                        activeFocusOnPress: true

                        StyledTextFill {
                            document: piece.textDocument
                            kind: "text"
                            block: part.modelData.block
                            textColor: root.textColor
                            dark: ZorvaColor.dark
                        }
                    }
                }
                Component {
                    id: formulaPiece
                    Item {
                        objectName: "inlineFormula"
                        readonly property alias latex: latex
                        implicitWidth: latex.implicitWidth
                        implicitHeight: 24

                        LaTeXView {
                            id: latex
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: implicitHeight
                            isBlock: false
                            formula: part.modelData.content
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
