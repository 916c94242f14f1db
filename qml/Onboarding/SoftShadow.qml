pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui

// A drop shadow behind the item it sits in, drawn as a few widening
// translucent outlines (the renderers here draw no blur).
Item {
    id: root
    property color shadowColor: ZorvaColor.scrim(0.16)
    property real blur: 10
    property real offsetX: 0
    property real offsetY: 4
    property real corner: 10
    readonly property int layers: 4
    anchors.fill: parent
    z: -1
    Repeater {
        model: root.layers
        Rectangle {
            required property int index
            readonly property real spread: root.blur * 0.5 * (root.layers - index) / root.layers
            x: root.offsetX - spread
            y: root.offsetY - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.corner + spread
            color: Qt.rgba(root.shadowColor.r, root.shadowColor.g, root.shadowColor.b,
                           root.shadowColor.a / root.layers)
        }
    }
}
