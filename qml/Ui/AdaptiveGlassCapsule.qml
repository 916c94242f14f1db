import QtQuick
import Zorva.Ui

// The 80 % surface behind the children, clipped to a capsule.
AdaptiveGlass {
    shape: "capsule"
    fillOpacity: 0.8
}
