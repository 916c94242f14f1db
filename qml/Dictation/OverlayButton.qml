import QtQuick
import Zorva.Ui

// A small text button of the overlay. The overlay never takes the focus, so
// it is worked with the mouse only.
Rectangle {
    id: root
    property string label
    property bool prominent: false
    signal clicked()

    implicitWidth: caption.implicitWidth + 18
    implicitHeight: 26
    radius: 13
    color: prominent ? ZorvaColor.textPrimary : (mouse.containsMouse ? ZorvaColor.secondarySurface : "transparent")
    border.width: prominent ? 0 : 1
    border.color: ZorvaColor.border

    Text {
        id: caption
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        font: ZorvaFont.caption
        color: root.prominent ? ZorvaColor.background : ZorvaColor.textPrimary
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
