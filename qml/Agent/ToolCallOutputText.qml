import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// A finished tool call's output as plain, selectable text in a code box, at
// most `maxHeight` tall and scrolling beyond that.
Rectangle {
    id: box
    property string text
    property real maxHeight: 200
    // The name the text is found by, where a caller looks for it.
    property string textName: ""

    implicitHeight: Math.min(maxHeight, outputText.implicitHeight + 16)
    radius: ZorvaMetrics.radiusS
    color: ZorvaColor.codeBlockBackground
    clip: true
    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: outputText.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        TextEdit {
            id: outputText
            objectName: box.textName
            x: 8
            y: 8
            width: flick.width - 16
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: box.text
            font: ZorvaFont.codeFootnote
            color: ZorvaColor.textSecondary
            selectionColor: ZorvaColor.selectionPurple
        }
    }
}
