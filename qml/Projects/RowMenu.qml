import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The context menu of a project or chat row: "Переименовать" and "Удалить"
// (destructive), in the app's font and colours.
Menu {
    id: menu
    // Tooltips hide while any menu of the application is open.
    onOpened: MenuTracking.menuOpened(menu)
    onClosed: MenuTracking.menuClosed(menu)
    signal renameChosen()
    signal deleteChosen()
    padding: ZorvaMetrics.spacingXS
    background: Rectangle {
        implicitWidth: 180
        radius: ZorvaMetrics.radiusM
        color: ZorvaColor.sheetBackground
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
    }
    delegate: MenuItem {
        id: item
        property bool destructive: text === "Удалить"
        property string symbol: destructive ? "trash" : "pencil"
        implicitHeight: 28
        contentItem: Row {
            spacing: ZorvaMetrics.spacingM
            leftPadding: ZorvaMetrics.spacingXS
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                systemName: item.symbol
                pixelSize: 13
                color: item.destructive ? ZorvaColor.error : ZorvaColor.textPrimary
            }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: item.text
                style: ZorvaFont.subheadline
                color: item.destructive ? ZorvaColor.error : ZorvaColor.textPrimary
            }
        }
        background: Rectangle {
            radius: 5
            color: item.highlighted ? ZorvaColor.hoverFill : "transparent"
        }
    }
    Action { text: "Переименовать"; onTriggered: menu.renameChosen() }
    Action { text: "Удалить"; onTriggered: menu.deleteChosen() }
}
