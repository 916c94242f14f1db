import QtQuick
import Zorva.Ui

// The keyboard focus ring of a control: put it inside the control; it shows
// while the control has focus from the keyboard.
Rectangle {
    property bool shown: parent && parent.visualFocus === true
    property real cornerRadius: 6
    anchors.fill: parent
    anchors.margins: -2
    radius: cornerRadius + 2
    color: "transparent"
    border.width: 2
    border.color: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.8)
    visible: shown
    z: 10
}
