import QtQuick
import Zorva.Ui

// A symbol centred on a filled square, rounded or round.
Rectangle {
    property string symbol
    property real symbolSize: 12
    property color glyph: ZorvaColor.textPrimary
    property color fill: ZorvaColor.hoverFill
    property bool round: false
    property real side: 28
    property real corner: 8
    implicitWidth: side
    implicitHeight: side
    radius: round ? side / 2 : corner
    color: fill
    AppIcon {
        anchors.centerIn: parent
        systemName: parent.symbol
        size: Math.round(parent.symbolSize * 1.15)
        color: parent.glyph
    }
}
