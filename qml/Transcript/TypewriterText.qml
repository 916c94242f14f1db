import QtQuick
import Zorva.Ui
import Zorva.Content
import Zorva.WebSearch

// An answer's text: three pulsing dots while a streaming answer has no text
// yet; otherwise the rendered text and, under it, the sources it cites. The
// last 30 px fade out while it still streams so new lines seem to type in.
Item {
    id: root
    // Straight into the renderer's block model: a growing answer's text is
    // not copied into the script engine on every chunk.
    property alias text: markdown.text
    // Or the "text" role of a row of a model (the message's parts), read in C++.
    property alias textModel: markdown.textModel
    property alias textRow: markdown.textRow
    property bool streaming: false
    property alias viewModel: markdown.viewModel   // the window's chat view model, for the answer's pictures

    implicitHeight: dots.visible ? dots.implicitHeight : body.height
    height: implicitHeight

    // The dots, the sources and the fade are made only while they show: most
    // answers are settled and cite nothing, and opening a chat makes a row
    // for each answer on screen at once.
    Loader {
        id: dots
        active: root.streaming && !markdown.blocks.hasText
        visible: active
        sourceComponent: ThinkingDotsView {}
    }

    Column {
        id: body
        visible: !dots.visible
        width: root.width

        MarkdownView {
            id: markdown
            objectName: "markdown"
            width: root.width
            streaming: root.streaming
        }
        Loader {
            // The sources' model is declared as a plain item model; its count is its own.
            active: markdown.citationModel.count > 0 // qmllint disable type
            visible: active
            width: root.width
            // The footer reads the text across its component; a Loader cannot
            // make bound components in Qt 6.4 (docs/architecture.md, the UI kit).
            sourceComponent: CitationFooterView {
                objectName: "citationFooter"
                width: root.width // qmllint disable unqualified
                citationModel: markdown.citationModel // qmllint disable unqualified
            }
        }
    }

    // The fade: the background drawn over the bottom band, opaque at its end.
    Loader {
        active: root.streaming && !dots.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: body.bottom
        height: Math.min(30, body.height)
        sourceComponent: Rectangle {
            objectName: "typingFade"
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.alpha(ZorvaColor.background, 0) }
                GradientStop { position: 0.6; color: Qt.alpha(ZorvaColor.background, 0.6) }
                GradientStop { position: 1.0; color: ZorvaColor.background }
            }
        }
    }
}
