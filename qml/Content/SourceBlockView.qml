import QtQuick
import Zorva.Ui

// A display formula or a diagram shown as its source text until they are
// typeset: monospaced, selectable, in a rounded box.
Item {
    id: root
    property string source
    property real verticalPadding: ZorvaMetrics.spacingL
    implicitHeight: box.height + 2 * verticalPadding

    Rectangle {
        id: box
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: root.verticalPadding
        implicitHeight: sourceText.implicitHeight + 2 * ZorvaMetrics.spacingL
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.codeBlockBackground, 0.6)
        border.width: 1
        border.color: ZorvaColor.codeBoxEdge

        TextEdit {
            id: sourceText
            objectName: "sourceText"
            anchors.fill: parent
            anchors.margins: ZorvaMetrics.spacingL
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.source
            textFormat: TextEdit.PlainText
            font: ZorvaFont.codeCaption
            color: ZorvaColor.textSecondary
        }
    }
}
