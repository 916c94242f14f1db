import QtQuick
import Zorva.Ui

// A fill whose top and/or bottom corners are rounded (the rows and headers
// of cards and tables that sit in a rounded outline), without layers, so it
// draws the same with every scene-graph backend.
Item {
    id: root
    property color color: "transparent"
    property real radius: ZorvaMetrics.radiusL
    property bool topRounded: true
    property bool bottomRounded: true
    // The parts overlap: give an opaque colour (Qt.tint over the background).

    Rectangle {
        anchors.fill: parent
        radius: Math.min(root.radius, root.height / 2)
        color: root.color
    }
    Rectangle {
        visible: !root.topRounded
        width: parent.width
        height: Math.min(root.radius, parent.height / 2)
        color: root.color
    }
    Rectangle {
        visible: !root.bottomRounded
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.min(root.radius, parent.height / 2)
        color: root.color
    }
}
