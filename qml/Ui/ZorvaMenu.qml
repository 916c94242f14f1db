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

    background: Rectangle {
        implicitWidth: 220
        radius: 8
        color: ZorvaColor.sheetBackground
        border.width: 1
        border.color: ZorvaColor.strongBorder
    }
}
