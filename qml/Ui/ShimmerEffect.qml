import QtQuick
import Zorva.Ui

// The sweep of a loading placeholder: put it inside the placeholder
// (anchors.fill: parent). A soft white band (fainter in the dark appearance) (0.7 of the width, tilted 15°)
// crosses from leading to trailing every max(duration, 2) seconds; with
// `bounce` it sweeps forth and back instead of jumping back.
Item {
    id: root
    property real duration: 1.2
    property bool bounce: false
    property real phase: -1
    readonly property real sweepDuration: Math.max(duration, 2.0)
    property real peakOpacity: 0.6
    property real shoulderOpacity: 0.4
    property bool running: visible && width > 0
    // Over the dark appearance's dim placeholders the band is a faint light,
    // not the bright white one it would be at the light appearance's strength.
    readonly property real strength: ZorvaColor.dark ? 0.15 : 1

    anchors.fill: parent
    clip: true

    Rectangle {
        id: band
        readonly property real bandWidth: 0.7 * root.width
        width: bandWidth
        // Taller than the placeholder, so the tilt never shows the band's ends.
        height: root.height + root.width * 0.6
        y: -root.width * 0.3
        x: (root.width - bandWidth) / 2 + (root.width + bandWidth) * root.phase - bandWidth * 0.5
        rotation: 15
        antialiasing: true
        gradient: Gradient {
            orientation: Gradient.Horizontal
            // The shimmer's own ramp: white fading in and out over whatever it crosses.
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
            GradientStop { position: 0.3; color: Qt.rgba(1, 1, 1, root.shoulderOpacity * root.strength) }
            GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, root.peakOpacity * root.strength) }
            GradientStop { position: 0.7; color: Qt.rgba(1, 1, 1, root.shoulderOpacity * root.strength) }
            GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
        }
    }

    SequentialAnimation {
        id: sweep
        running: root.running && root.autoStart
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "phase"; from: -1; to: 1; duration: root.sweepDuration * 1000; easing.type: Easing.Linear }
        NumberAnimation { target: root; property: "phase"; from: 1; to: -1; duration: root.bounce ? root.sweepDuration * 1000 : 0; easing.type: Easing.Linear }
    }
    property bool autoStart: true
}
