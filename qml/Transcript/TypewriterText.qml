import QtQuick
import Zorva.Ui
import Zorva.Content

// An answer's text: three pulsing dots while a streaming answer has no text
// yet; otherwise the rendered text, whose last 30 px fade out while it
// still streams so new lines seem to type in.
Item {
    id: root
    property string text
    property bool streaming: false

    implicitHeight: dots.visible ? dots.implicitHeight : markdown.height
    height: implicitHeight

    ThinkingDotsView {
        id: dots
        visible: root.streaming && root.text.length === 0
    }

    MarkdownView {
        id: markdown
        objectName: "markdown"
        visible: !dots.visible
        width: root.width
        text: root.text
        streaming: root.streaming
    }

    // The fade: the background drawn over the bottom band, opaque at its end.
    Rectangle {
        objectName: "typingFade"
        visible: root.streaming && !dots.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: markdown.bottom
        height: Math.min(30, markdown.height)
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.alpha(ZorvaColor.background, 0) }
            GradientStop { position: 0.6; color: Qt.alpha(ZorvaColor.background, 0.6) }
            GradientStop { position: 1.0; color: ZorvaColor.background }
        }
    }
}
