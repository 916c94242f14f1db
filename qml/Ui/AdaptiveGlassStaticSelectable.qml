import QtQuick
import Zorva.Ui

// A rounded cell (radius 12): selectedColor at 20 % while selected, the 60 %
// surface otherwise; switches at once, without animation.
AdaptiveGlass {
    property bool isSelected: false
    property color selectedColor: ZorvaColor.glassTintActive
    shape: "rect"
    cornerRadius: ZorvaMetrics.radiusL
    fillColor: isSelected ? selectedColor : ZorvaColor.surface
    fillOpacity: isSelected ? 0.2 : 0.6
}
