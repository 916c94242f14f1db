import QtQuick
import QtQuick.Controls.Basic

// A round button of the overlay: its drawing goes inside. The overlay never
// takes the focus, so it is worked with the mouse only.
Rectangle {
    id: root
    property real diameter: 32
    // The overlay is dark in either appearance, so its buttons are light on it.
    property color fill: Qt.rgba(1, 1, 1, 0.16)
    property string tooltip: ""
    property bool hoverFeedback: true
    property real hoveredOpacity: 0.9
    signal clicked()

    implicitWidth: diameter
    implicitHeight: diameter
    radius: diameter / 2
    color: fill
    opacity: hoverFeedback && hover.hovered ? hoveredOpacity : 1
    scale: hoverFeedback && hover.hovered ? 1.08 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler { onTapped: root.clicked() }
    ToolTip.visible: root.tooltip !== "" && hover.hovered
    ToolTip.delay: 600
    ToolTip.text: root.tooltip
}
