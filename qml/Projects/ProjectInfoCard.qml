import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A tappable card: a symbol, a title and a subtitle (accent-coloured while
// the card has content), and a chevron.
PlainButton {
    id: card
    property string systemName
    property string title
    property string subtitle
    property bool hasContent: false

    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: ZorvaMetrics.spacingL
    bottomPadding: ZorvaMetrics.spacingL

    background: Rectangle {
        radius: ZorvaMetrics.radiusM
        color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, card.hovered ? 0.10 : 0.06)
        border.width: 0.5
        border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingL
        Item {
            implicitWidth: 32
            implicitHeight: 32
            SymbolIcon {
                anchors.centerIn: parent
                systemName: card.systemName
                pixelSize: ZorvaMetrics.iconL
                color: card.hasContent ? ZorvaColor.accentAdaptive : ZorvaColor.textTertiary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                Layout.fillWidth: true
                text: card.title
                style: ZorvaFont.subheadline
                weight: Font.Medium
                color: ZorvaColor.textPrimary
            }
            ZorvaText {
                Layout.fillWidth: true
                objectName: "infoCardSubtitle"
                text: card.subtitle
                style: ZorvaFont.caption2
                color: card.hasContent ? ZorvaColor.accentAdaptive : ZorvaColor.textTertiary
            }
        }
        SymbolIcon {
            systemName: "chevron.right"
            pixelSize: ZorvaMetrics.iconXXS
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.5)
        }
    }
}
