import QtQuick
import Zorva.Ui

// The keyboard focus mark of a control: put it inside the control; it shows
// while the control has focus from the keyboard.
Rectangle {
    property Item control: parent
    property real cornerRadius: 8
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: ZorvaColor.iOSBlue
    visible: control && control.visualFocus === true
    z: 10
}
