import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One section of a settings page: an optional header above a rounded group
// of rows.
ColumnLayout {
    id: section
    property string header: ""
    default property alias rows: group.data
    Layout.fillWidth: true
    spacing: ZorvaMetrics.spacingS

    ZorvaText {
        visible: section.header !== ""
        Layout.leftMargin: ZorvaMetrics.spacingXS
        text: section.header
        style: ZorvaFont.caption1
        weight: Font.DemiBold
        color: ZorvaColor.textSecondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight + 2 * ZorvaMetrics.spacingM
        radius: ZorvaMetrics.radiusML
        color: ZorvaColor.subtleFill
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
        ColumnLayout {
            id: group
            x: ZorvaMetrics.spacingL
            y: ZorvaMetrics.spacingM
            width: parent.width - 2 * ZorvaMetrics.spacingL
            spacing: ZorvaMetrics.spacingS
        }
    }
}
