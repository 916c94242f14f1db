import QtQuick
import QtQuick.Shapes

// A rounded rectangle filled with a gradient from its top-leading to its
// bottom-trailing corner: `from` at 0, `middle` at `middleAt`, `to` at 1.
Shape {
    id: root
    property real corner: 12
    property color from: "transparent"
    property color middle: from
    property real middleAt: 0
    property color to: "transparent"
    readonly property real r: Math.min(corner, width / 2, height / 2)
    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: root.width; y2: root.height
            GradientStop { position: 0; color: root.from }
            GradientStop { position: root.middleAt; color: root.middle }
            GradientStop { position: 1; color: root.to }
        }
        startX: root.r; startY: 0
        PathLine { x: root.width - root.r; y: 0 }
        PathArc { x: root.width; y: root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.width; y: root.height - root.r }
        PathArc { x: root.width - root.r; y: root.height; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.r; y: root.height }
        PathArc { x: 0; y: root.height - root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: 0; y: root.r }
        PathArc { x: root.r; y: 0; radiusX: root.r; radiusY: root.r }
    }
}
