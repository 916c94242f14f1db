import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Onboarding

// One step in the rail: its symbol, eyebrow (as stored) and title. A click
// shows the step; the pointer over it lightens it unless it is the current one.
PlainButton {
    id: row
    required property int index
    required property string symbol
    required property string eyebrow
    required property string title
    required property bool isCurrent
    required property string fill
    property OnboardingGuide guide: null

    objectName: "railRow" + index
    // Return belongs to the guide's own button.
    pressesOnReturn: false
    implicitHeight: 50
    padding: 9
    Accessible.name: eyebrow + ": " + title
    onClicked: if (guide) guide.select(index)

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: row.fill === "current" ? ZorvaColor.cardFill
             : row.fill === "hovered" ? ZorvaColor.subtleFill : "transparent"
        border.width: 0.6
        border.color: row.isCurrent ? ZorvaColor.strongBorder : "transparent"
    }
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingML
        SymbolTile {
            symbol: row.symbol
            symbolSize: 12
            glyph: row.isCurrent ? ZorvaColor.primaryButtonText : ZorvaColor.textSecondary
            fill: row.isCurrent ? ZorvaColor.primaryButton : ZorvaColor.subtleFill
        }
        Column {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            TourText { width: parent.width; text: row.eyebrow; size: 12; weight: Font.DemiBold }
            TourText { width: parent.width; text: row.title; size: 10; color: ZorvaColor.textTertiary }
        }
    }
    HoverHandler {
        onHoveredChanged: {
            if (!row.guide) return
            if (hovered) row.guide.hoverEntered(row.index)
            else row.guide.hoverExited(row.index)
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
