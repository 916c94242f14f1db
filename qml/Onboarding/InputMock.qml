import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The input bar of the chat mock-ups: a leading symbol, the placeholder and the send button.
Rectangle {
    id: root
    property string placeholder
    property string symbol
    implicitHeight: 34
    radius: ZorvaMetrics.radiusXL
    color: ZorvaColor.inputBackground
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: ZorvaMetrics.spacingL
        anchors.rightMargin: ZorvaMetrics.spacingL
        spacing: 9
        AppIcon { systemName: root.symbol; size: ZorvaMetrics.iconL; color: ZorvaColor.textSecondary }
        TourText { text: root.placeholder; size: 12; color: ZorvaColor.textTertiary; Layout.fillWidth: true }
        SymbolTile {
            side: 22
            round: true
            symbol: "arrow.up"
            symbolSize: 11
            glyph: ZorvaColor.primaryButtonText
            fill: ZorvaColor.primaryButton
        }
    }
}
