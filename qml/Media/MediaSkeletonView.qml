import QtQuick
import Zorva.Ui

// The shimmering placeholder of media that is still loading.
Rectangle {
    id: root
    property real skeletonHeight: 250
    implicitHeight: skeletonHeight
    implicitWidth: 320
    color: ZorvaColor.secondarySurface
    ShimmerEffect { }
}
