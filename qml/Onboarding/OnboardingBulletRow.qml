import QtQuick
import Zorva.Ui

// One bullet of a step as a card: a symbol tile, a title and up to two lines of text.
Rectangle {
    id: card
    property string icon
    property string title
    property string text
    implicitHeight: 112
    radius: ZorvaMetrics.radiusL
    color: ZorvaColor.cardFill
    Column {
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 9
        SymbolTile { side: 30; symbol: card.icon; symbolSize: 13 }
        Column {
            width: parent.width
            spacing: 3
            TourText { width: parent.width; text: card.title; size: 13; weight: Font.DemiBold }
            TourText {
                width: parent.width
                text: card.text
                size: 10.5
                lines: 2
                lineHeightMode: Text.FixedHeight
                lineHeight: Math.round(size * 1.25) + 2
                color: ZorvaColor.textSecondary
            }
        }
    }
    Outline { radius: ZorvaMetrics.radiusL; lineColor: ZorvaColor.subtleBorder }
}
