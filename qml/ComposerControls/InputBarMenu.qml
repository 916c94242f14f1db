pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui
import Zorva.ComposerControls

// The pop-up menu of a composer menu button: one entry per (id, name) pair in
// order, a check mark on every entry whose id equals `selected`. Choosing an
// entry reports its id once through chosen(); the menu itself keeps no choice.
ZorvaMenu {
    id: menu
    property var items: []
    property string selected
    signal chosen(string id)

    Instantiator {
        model: menu.items
        delegate: InputBarMenuItem {
            required property var modelData
            text: modelData.name
            itemId: modelData.id
            isCurrent: modelData.id === menu.selected
            onTriggered: menu.chosen(itemId)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
