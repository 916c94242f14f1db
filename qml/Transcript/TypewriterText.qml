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

    ThinkingDotsView {
        id: dots
        visible: root.streaming && !markdown.blocks.hasText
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
        CitationFooterView {
            objectName: "citationFooter"
            width: root.width
            citationModel: markdown.citationModel
            visible: markdown.citationModel.count > 0
        }
    }

    // The fade: the background drawn over the bottom band, opaque at its end.
    Rectangle {
        objectName: "typingFade"
        visible: root.streaming && !dots.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: body.bottom
        height: Math.min(30, body.height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.alpha(ZorvaColor.background, 0) }
            GradientStop { position: 0.6; color: Qt.alpha(ZorvaColor.background, 0.6) }
            GradientStop { position: 1.0; color: ZorvaColor.background }
        }
    }
}
