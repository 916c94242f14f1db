import QtQuick
import Zorva.Ui

// The 80 % surface behind the children, clipped to a rounded rectangle.
AdaptiveGlass {
    shape: "rect"
    fillOpacity: 0.8
}
