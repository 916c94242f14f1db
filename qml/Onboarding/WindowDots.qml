pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui

// The red, yellow and green dots of a mock window's title bar.
Row {
    id: dots
    property real dotOpacity: 0.76
    spacing: ZorvaMetrics.spacingS
    Repeater {
        model: [ZorvaColor.signalRed, ZorvaColor.signalYellow, ZorvaColor.signalGreen]
        Rectangle {
            required property color modelData
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: ZorvaColor.withOpacity(modelData, dots.dotOpacity)
        }
    }
}
