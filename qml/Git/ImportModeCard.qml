import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A card of the import sheet's mode row: the mode's icon and title; the
// chosen card is filled.
PlainButton {
    id: card
    property string symbol
    property string title
    property bool isSelected: false
    focusPolicy: Qt.StrongFocus
    padding: ZorvaMetrics.spacingL
    Accessible.name: title
    Accessible.role: Accessible.RadioButton
    Accessible.checked: isSelected
    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingM
        AppIcon {
            systemName: card.symbol
            size: 18
            color: card.isSelected ? ZorvaColor.textPrimary : ZorvaColor.textTertiary
        }
        ZorvaText {
            Layout.fillWidth: true
            text: card.title
            style: ZorvaFont.caption1
            weight: card.isSelected ? Font.Medium : Font.Normal
            elide: Text.ElideRight
            color: card.isSelected ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
        }
    }
    // The hover fill follows the pointer at once; the chosen card's fill comes
    // and goes over 0.15 s.
    background: Rectangle {
        radius: ZorvaMetrics.radiusML
        color: card.hovered && !card.isSelected ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.5) : "transparent"
        border.width: 0.5
        border.color: card.isSelected ? ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.3)
                                      : ZorvaColor.withOpacity(ZorvaColor.subtleBorder, 0.3)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: ZorvaColor.surface
            z: -1
            opacity: card.isSelected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusML }
}
