import QtQuick
import Zorva.Ui

// A translucent panel: a flat fill of the shape ("rect" with cornerRadius,
// "capsule" or "circle") behind the children, which are clipped to the panel.
// Without a glass material on this desktop the fill is the 80 % surface by
// default. Children go inside it; it takes the size of its children unless sized.
Item {
    id: root
    property string shape: "rect"
    property real cornerRadius: ZorvaMetrics.radiusL
    property color fillColor: ZorvaColor.surface
    property real fillOpacity: 0.8
    property bool clipsContent: true
    default property alias content: host.data
    readonly property real effectiveRadius: shape === "rect" ? cornerRadius : Math.min(width, height) / 2

    implicitWidth: host.childrenRect.width
    implicitHeight: host.childrenRect.height

    Rectangle {
        anchors.fill: parent
        radius: root.effectiveRadius
        color: ZorvaColor.withOpacity(root.fillColor, root.fillOpacity)
    }

    // Clipped to the panel's bounds. Qt Quick has no rounded clip without a
    // shader effect, which the software and offscreen renderers do not draw;
    // content should keep clear of the rounded corners (as buttons and rows do).
    Item {
        id: host
        anchors.fill: parent
        clip: root.clipsContent
    }
}
