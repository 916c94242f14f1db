import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// A menu in the app's font and colours; each item shows its shortcut on the
// right (ZorvaMenuItem). Put ZorvaMenuSeparator between groups.
Menu {
    id: menu
    font: ZorvaFont.standard
    topPadding: 5
    bottomPadding: 5

    delegate: ZorvaMenuItem {}

    // Tooltips of the composer stay hidden while any menu is open.
    onOpened: MenuTracking.menuOpened(menu)
    onClosed: MenuTracking.menuClosed(menu)

    // A border and a soft shadow set the menu off from what it covers, the
    // light sidebar included.
    background: Item {
        implicitWidth: 220
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(index + 1)
                anchors.topMargin: -index
                anchors.bottomMargin: -(index + 2)
                radius: 8 + index + 1
                color: "transparent"
                border.width: 1
                border.color: ZorvaColor.scrim(0.10 - index * 0.03)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: ZorvaMetrics.radiusM
            color: ZorvaColor.sheetBackground
            border.width: 1
            border.color: ZorvaColor.strongBorder
        }
    }
}
