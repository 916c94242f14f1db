import QtQuick

// Hover feedback by opacity: put it inside the element (anchors.fill: parent)
// and bind the element's opacity to `hoverOpacity` (times any opacity of its
// own). While the pointer is over the element, `hoverOpacity` eases to
// hoveredOpacity (ease-out, 0.12 s) and the pointer becomes a pointing hand.
// `scaleFactor` is accepted for the callers that pass it; the element keeps its size.
Item {
    id: root
    property real scaleFactor: 1.0
    property real hoveredOpacity: 0.9
    readonly property bool isHovered: hover.hovered
    property real _level: isHovered ? hoveredOpacity : 1.0
    readonly property real hoverOpacity: _level

    anchors.fill: parent

    Behavior on _level { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
}
