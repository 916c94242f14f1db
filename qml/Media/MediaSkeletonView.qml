import QtQuick
import Zorva.Ui

// The placeholder of media still being made or loaded: a dark rounded card
// (the same grey in both appearances) with a soft purple glow, a light band
// sweeping across it every 1.8 s and a photo symbol that slowly breathes.
// The caller gives the height (or anchors it) and may change the radius.
Rectangle {
    id: root
    property real skeletonHeight: 250
    implicitHeight: skeletonHeight
    implicitWidth: 320
    radius: ZorvaMetrics.radiusXXL
    color: ZorvaColor.mediaPlaceholder
    clip: true

    // The glow: purple at 12 % in the middle, gone at 0.6 × the height.
    Canvas {
            id: glow
            objectName: "glow"
            anchors.fill: parent
            readonly property color tint: ZorvaColor.primaryPurple
            onTintChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const cx = width / 2, cy = height / 2
                const g = ctx.createRadialGradient(cx, cy, 10, cx, cy, Math.max(11, 0.6 * root.height))
                g.addColorStop(0, ZorvaColor.withOpacity(tint, 0.12))
                g.addColorStop(1, ZorvaColor.withOpacity(tint, 0))
                ctx.fillStyle = g
                ctx.fillRect(0, 0, width, height)
            }
    }

    // The band: 0.7 of the width, from one width before the leading edge to
    // one and a half after it, then back to the start.
    Item {
        id: sweep
        anchors.fill: parent
        clip: true
        property real offset: -1
        Rectangle {
            width: 0.7 * sweep.width
            height: sweep.height
            x: sweep.offset * sweep.width
            radius: root.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                // The band's own ramp: a faint white over the placeholder's grey.
                GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
                GradientStop { position: 0.35; color: Qt.rgba(1, 1, 1, 0.04) }
                GradientStop { position: 0.5; color: Qt.rgba(1, 1, 1, 0.08) }
                GradientStop { position: 0.65; color: Qt.rgba(1, 1, 1, 0.04) }
                GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0) }
            }
        }
        // Qt 6.4's qmllint takes the resting value beside the animation for a clash.
        NumberAnimation on offset { // qmllint disable property
            from: -1; to: 1.5; duration: 1800
            loops: Animation.Infinite
            running: root.visible
        }
    }

    SymbolIcon {
        id: symbol
        objectName: "photoSymbol"
        anchors.centerIn: parent
        systemName: "photo.fill"
        pixelSize: 32
        color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.25)
        scale: 0.94
        // Qt 6.4's qmllint takes the resting value beside the animation for a clash.
        SequentialAnimation on scale { // qmllint disable property
            loops: Animation.Infinite
            running: root.visible
            NumberAnimation { from: 0.94; to: 1.08; duration: 1400; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.08; to: 0.94; duration: 1400; easing.type: Easing.InOutQuad }
        }
    }
}
