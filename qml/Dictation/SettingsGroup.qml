import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One grouped section of the dictation page: its title over a rounded card
// holding the rows.
ColumnLayout {
    id: root
    property string title
    default property alias rows: card.data
    spacing: ZorvaMetrics.spacingS
    Layout.fillWidth: true

    ZorvaText {
        text: root.title
        style: ZorvaFont.subheadline
        weight: Font.DemiBold
        color: ZorvaColor.textSecondary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 2 * ZorvaMetrics.spacingL
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.cardFill
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
        ColumnLayout {
            id: card
            x: ZorvaMetrics.spacingXL
            y: ZorvaMetrics.spacingL
            width: parent.width - 2 * ZorvaMetrics.spacingXL
            spacing: ZorvaMetrics.spacingM
        }
    }
}
