import QtQuick
import Zorva.Ui

// The shimmer of a thumbnail that is loading: a band half as wide as the
// view sweeps from leading to trailing every 2.5 seconds.
Item {
    id: root
    property real gradientPosition: -1.0
    readonly property color band: ZorvaColor.textTertiary
    clip: true

    Rectangle {
        anchors.fill: parent
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.6)
    }
    Rectangle {
        width: root.width / 2
        height: root.height
        x: root.gradientPosition * root.width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.25; color: ZorvaColor.withOpacity(root.band, 0.3) }
            GradientStop { position: 0.5; color: ZorvaColor.withOpacity(root.band, 0.5) }
            GradientStop { position: 0.75; color: ZorvaColor.withOpacity(root.band, 0.3) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    // Qt 6.4's qmllint takes the resting value beside the animation for a clash.
    NumberAnimation on gradientPosition { // qmllint disable property
        from: -1.0
        to: 1.5
        duration: 2500
        loops: Animation.Infinite
        running: root.visible
    }
}
