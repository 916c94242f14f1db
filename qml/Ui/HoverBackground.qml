import QtQuick
import Zorva.Ui

// Hover feedback for a clickable element: put it inside the element
// (anchors.fill: parent, it stacks itself behind the siblings). While the
// pointer is over the element a rounded background in hoverColor fades in
// (ease-out, 0.12 s) and the pointer becomes a pointing hand; while the
// element is pressed the background is pressedColor.
Item {
    id: root
    property real cornerRadius: ZorvaMetrics.radiusM
    property color hoverColor: ZorvaColor.hoverFill
    property color pressedColor: ZorvaColor.pressedFill
    readonly property bool isHovered: hover.hovered
    readonly property bool isPressed: press.active

    anchors.fill: parent
    z: -1

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: root.isPressed ? root.pressedColor
             : root.isHovered ? root.hoverColor
             : ZorvaColor.withOpacity(root.hoverColor, 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    PointHandler {
        id: press
        acceptedButtons: Qt.LeftButton
    }
}
