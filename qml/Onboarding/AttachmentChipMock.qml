import QtQuick
import Zorva.Ui

// A file chip of the chat mock-ups.
Rectangle {
    id: root
    property string title
    property string symbol
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: ZorvaMetrics.radiusM
    color: ZorvaColor.subtleFill
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        AppIcon { anchors.verticalCenter: parent.verticalCenter; systemName: root.symbol; size: ZorvaMetrics.iconS; color: ZorvaColor.textSecondary }
        TourText { anchors.verticalCenter: parent.verticalCenter; text: root.title; size: 10.5; weight: Font.Medium; color: ZorvaColor.textSecondary }
    }
}
