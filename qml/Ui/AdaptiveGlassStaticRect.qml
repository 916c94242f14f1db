import QtQuick
import Zorva.Ui

// The lighter 60 % surface behind the children, clipped to a rounded rectangle.
AdaptiveGlass {
    shape: "rect"
    fillOpacity: 0.6
}
