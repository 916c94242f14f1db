import QtQuick
import QtQuick.Controls.Basic as B
import QtQuick.Layouts
import Zorva.Ui

// One skill: emoji tile, name and description, and by its state an install
// button (requirements missing), a green check (enabled) or an enable button
// (switched off).
SkillRowFrame {
    id: card
    property string name
    property string emoji
    property string description
    property int cardState: 0  // 0 missing requirements, 1 enabled, 2 switched off
    signal installRequested()
    signal enableRequested()

    objectName: "skillCard"
    title: card.name
    detail: card.description
    detailLines: 2
    border.width: 0.5
    border.color: cardState === 1 ? ZorvaColor.withOpacity(ZorvaColor.checkmarkGreen, 0.2) : ZorvaColor.subtleBorder
    tile: Text {
        anchors.centerIn: parent
        text: card.emoji
        textFormat: Text.PlainText
        font.pixelSize: ZorvaFont.largeTitle.pixelSize
    }

    PlainButton {
        objectName: "installButton"
        visible: card.cardState === 0
        text: "Установить"
        B.ToolTip.visible: hovered || visualFocus
        B.ToolTip.delay: 500
        B.ToolTip.text: "Отправить агенту команду на установку"
        Accessible.name: text + " " + card.name
        contentItem: Row {
            spacing: 3
            SymbolIcon { anchors.verticalCenter: parent.verticalCenter; systemName: "arrow.down.circle"; pixelSize: ZorvaMetrics.iconM; color: ZorvaColor.accentAdaptive }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Установить"
                textFormat: Text.PlainText
                font.family: ZorvaFont.family
                font.pixelSize: ZorvaFont.micro.pixelSize
                color: ZorvaColor.accentAdaptive
            }
        }
        onClicked: card.installRequested()
        FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
    }
    SymbolIcon {
        objectName: "enabledMark"
        visible: card.cardState === 1
        systemName: "checkmark.circle.fill"
        pixelSize: ZorvaMetrics.iconL
        color: ZorvaColor.checkmarkGreen
    }
    PlainButton {
        objectName: "enableButton"
        visible: card.cardState === 2
        Accessible.name: "Включить навык " + card.name
        B.ToolTip.visible: hovered || visualFocus
        B.ToolTip.delay: 500
        B.ToolTip.text: "Включить навык"
        contentItem: SymbolIcon { systemName: "plus.circle"; pixelSize: ZorvaMetrics.iconL; color: ZorvaColor.accentAdaptive }
        onClicked: card.enableRequested()
        FocusRing { cornerRadius: ZorvaMetrics.radiusM }
    }
}
