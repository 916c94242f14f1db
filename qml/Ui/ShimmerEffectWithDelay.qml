import QtQuick

// The fainter sweep of placeholder rows that start one after another: no band
// for `delay` seconds after the view is shown, then a sweep from leading to
// trailing every max(duration, 2) seconds.
ShimmerEffect {
    id: root
    property real delay: 0
    bounce: false
    peakOpacity: 0.5
    shoulderOpacity: 0.3
    autoStart: false

    Timer {
        interval: Math.max(0, root.delay * 1000)
        running: root.running
        onTriggered: root.autoStart = true
    }
}
