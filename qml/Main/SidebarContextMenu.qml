pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Main

// The context menu of a sidebar row, built from the row's entries
// ({text, icon, action, destructive} or {divider}); a chosen entry is
// handed to the sidebar with the row's key. Put it in an item that stays
// put while the rows move (the sidebar itself).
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
        // Placed in the sidebar's coordinates, never handed the row as its
        // parent: a row moves or is made anew when the list is listed again,
        // and a menu tied to it jumped from under the pointer, or closed.
        const place = at.mapToItem(contextMenu.parent, x, y)
        contextMenu.popup(place.x, place.y)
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
