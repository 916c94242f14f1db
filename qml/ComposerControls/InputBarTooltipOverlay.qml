import QtQuick
import Zorva.Ui
import Zorva.ComposerControls

// The bar's one tooltip: the request of the hovered control, its bubble
// centred 20 px above the control's top edge. Put it over the bar's container
// (the hub's space), filling it; it takes no clicks and no hover. Hidden
// while any menu of the application is open.
Item {
    id: overlay
    property TooltipHub hub: null
    z: 1000
    enabled: false

    CustomTooltip {
        id: bubble
        objectName: "inputBarTooltip"
        visible: overlay.hub !== null && overlay.hub.visible && !MenuTracking.anyOpen
        text: overlay.hub ? overlay.hub.text : ""
        shortcut: overlay.hub ? overlay.hub.shortcut : ""
        x: overlay.hub ? Math.round(overlay.hub.anchor.x - width / 2) : 0
        y: overlay.hub ? Math.round(overlay.hub.anchor.y - 20 - height / 2) : 0
    }
}
