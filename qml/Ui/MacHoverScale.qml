import QtQuick

// Hover feedback by opacity: put it inside the element (anchors.fill: parent).
// While the pointer is over the element, the element is drawn at
// hoveredOpacity (ease-out, 0.12 s) and the pointer becomes a pointing hand.
// `scaleFactor` is accepted for the callers that pass it; the element keeps its size.
Item {
    id: root
    property real scaleFactor: 1.0
    property real hoveredOpacity: 0.9
    readonly property bool isHovered: hover.hovered
    readonly property Item target: parent

    anchors.fill: parent

    onIsHoveredChanged: {
        fade.to = isHovered ? hoveredOpacity : 1.0
        fade.restart()
    }

    NumberAnimation {
        id: fade
        target: root.target
        property: "opacity"
        duration: 120
        easing.type: Easing.OutQuad
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
