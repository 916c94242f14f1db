import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Main

// One starter card: its emoji over a two-line title.
PlainButton {
    id: card
    required property string emoji
    required property string title

    focusPolicy: Qt.StrongFocus
    Accessible.name: title
    leftPadding: ZorvaMetrics.spacingXL
    rightPadding: ZorvaMetrics.spacingXL
    topPadding: 14
    bottomPadding: 14

    background: Rectangle {
        radius: ZorvaMetrics.radiusXL
        color: card.hovered ? ZorvaColor.hoverFill : ZorvaColor.cardFill
        border.width: 1
        border.color: ZorvaColor.hoverFill
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.InOutQuad } }
    }
    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingL
        ZorvaText {
            text: card.emoji
            style: ZorvaFont.title1
        }
        ZorvaText {
            Layout.fillWidth: true
            text: card.title
            style: ZorvaFont.subheadline
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            color: ZorvaColor.textPrimary
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXL }
}
