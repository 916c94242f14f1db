pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Main

// The context menu of a sidebar row, built from the row's entries
// ({text, icon, action, destructive} or {divider}); a chosen entry is
// handed to the sidebar with the row's key.
ZorvaMenu {
    // Not `menu`: inside an item that is the item's own menu property.
    id: contextMenu
    property SidebarController sidebar: null
    property string key

    function show(rowKey, entries, at, x, y) {
        while (contextMenu.count > 0) contextMenu.takeItem(0).destroy()
        contextMenu.key = rowKey
        for (const e of entries) {
            if (e.divider) contextMenu.addItem(separator.createObject(null))
            else contextMenu.addItem(entry.createObject(null, { text: e.text, entryAction: e.action, destructive: e.destructive }))
        }
        contextMenu.popup(at, x, y)
    }

    Component {
        id: entry
        ZorvaMenuItem {
            property string entryAction
            property bool destructive: false
            textColor: destructive ? ZorvaColor.error : ZorvaColor.textPrimary
            onTriggered: contextMenu.sidebar.menuAction(contextMenu.key, entryAction)
        }
    }
    Component {
        id: separator
        ZorvaMenuSeparator {}
    }
}
