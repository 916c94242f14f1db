import QtQuick
import Zorva.Ui

// The translucent backdrop of panels and sidebars. The desktop offers no
// behind-window blur here, so it is a flat, slightly translucent surface;
// `material` and `blendingMode` are kept for the callers ("sidebar",
// "hudWindow", "popover", "withinWindow", "behindWindow"), and the
// "hudWindow" material draws darker.
Rectangle {
    property string material: "sidebar"
    property string blendingMode: "behindWindow"
    color: material === "hudWindow" ? ZorvaColor.withOpacity(ZorvaColor.panelMaterial, 0.94)
                                    : ZorvaColor.withOpacity(ZorvaColor.surface, 0.92)
}
