import QtQuick
import Zorva.Ui

// The keyboard-focus ring of a control: put it inside the control. It is
// drawn just outside the control's edge while `shown` (by default while a
// control has focus from the keyboard: Tab, Backtab or a shortcut).
Rectangle {
    id: ring
    property Item control: parent
    property real cornerRadius: ZorvaMetrics.radiusM
    // Any item can carry the ring; only controls have visualFocus (others read
    // undefined, and set `shown` themselves), so the lint cannot type it.
    property bool shown: control && control.visualFocus === true // qmllint disable type
    property real gap: 2
    property ZorvaPalette colors: ZorvaColor

    anchors.fill: control
    anchors.margins: -(gap + border.width)
    radius: cornerRadius + gap + border.width
    z: 100
    color: "transparent"
    border.width: 2
    border.color: colors.systemBlue
    visible: shown
}
