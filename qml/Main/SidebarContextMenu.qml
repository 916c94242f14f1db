import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The context menu of a sidebar row, built from the row's entries
// ({text, icon, action, destructive} or {divider}); a chosen entry is
// handed to the sidebar with the row's key.
ZorvaMenu {
    id: menu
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
        ZorvaMenuItem {
            property string entryAction
            property bool destructive: false
            textColor: destructive ? ZorvaColor.error : ZorvaColor.textPrimary
            onTriggered: menu.sidebar.menuAction(menu.key, entryAction)
        }
    }
    Component {
        id: separator
        ZorvaMenuSeparator {}
    }
}
