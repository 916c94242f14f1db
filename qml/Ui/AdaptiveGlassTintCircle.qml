import QtQuick
import Zorva.Ui

// The tint at 15 % behind the children, clipped to a circle.
AdaptiveGlass {
    property color tint: ZorvaColor.accentAdaptive
    shape: "circle"
    fillColor: tint
    fillOpacity: 0.15
}
