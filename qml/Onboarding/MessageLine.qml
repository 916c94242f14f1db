import QtQuick
import Zorva.Ui

// The placeholder of a line of text in the mock-ups.
Rectangle {
    property real lineWidth: 80
    implicitWidth: lineWidth
    implicitHeight: 7
    radius: ZorvaMetrics.radiusXS
    color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.28)
}
