import QtQuick

// A stroke over the shape of the item it sits in (drawn on top of its content).
Rectangle {
    property real lineWidth: 0.5
    property color lineColor: "transparent"
    anchors.fill: parent
    color: "transparent"
    border.width: lineWidth
    border.color: lineColor
    z: 10
}
