import QtQuick
import Zorva.ComposerControls

// Publishes its control's tooltip request to the bar's hub while `active`:
// the text, the shortcut label and the control's top centre in the hub's space.
QtObject {
    id: probe
    property TooltipHub hub: null
    property Item control: null
    property bool active: false
    property string text
    property string shortcut: ""

    function update() {
        if (!hub || !control) return
        if (active) {
            const space = hub.space ? hub.space : control
            const point = control.mapToItem(space, control.width / 2, 0)
            hub.publish(control, text, shortcut, point)
        } else {
            hub.withdraw(control)
        }
    }
    onActiveChanged: update()
    onTextChanged: if (active) update()
    onShortcutChanged: if (active) update()
}
