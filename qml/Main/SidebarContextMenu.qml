import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The context menu of a sidebar row, built from the row's entries
// ({text, icon, action, destructive} or {divider}); a chosen entry is
// handed to the sidebar with the row's key.
Menu {
    id: menu
    // Tooltips hide while any menu of the application is open.
    onOpened: MenuTracking.menuOpened(menu)
    onClosed: MenuTracking.menuClosed(menu)
    property QtObject sidebar: null
    property string key

    function show(rowKey, entries, at, x, y) {
        while (menu.count > 0) menu.takeItem(0).destroy()
        menu.key = rowKey
        for (const e of entries) {
            if (e.divider) menu.addItem(separator.createObject(null))
            else menu.addItem(entry.createObject(null, { text: e.text, entryAction: e.action, destructive: e.destructive }))
        }
        menu.popup(at, x, y)
    }

    Component {
        id: entry
        MenuItem {
            property string entryAction
            property bool destructive: false
            palette.windowText: destructive ? ZorvaColor.error : ZorvaColor.textPrimary
            onTriggered: menu.sidebar.menuAction(menu.key, entryAction)
        }
    }
    Component {
        id: separator
        MenuSeparator {}
    }
}
