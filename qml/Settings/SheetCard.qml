import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A card of the settings sheet: its rows on the faint surface, rounded.
Rectangle {
    id: card
    default property alias rows: column.data
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight
    radius: ZorvaMetrics.radiusXXL
    color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.6)
    border.width: 0.5
    border.color: ZorvaColor.subtleBorder
    ColumnLayout {
        id: column
        width: card.width
        spacing: 0
    }
}
