import QtQuick

// The "working" pulse of a symbol: put it inside the symbol and bind the
// symbol's opacity to `symbolOpacity` (times any opacity of its own). While
// isActive it pulses between 1 and 0.35; inactive it rests at 1. It never
// writes its parent, so the parent's own opacity binding stays intact.
Item {
    id: root
    property bool isActive: false
    property real _level: 1.0
    readonly property real symbolOpacity: _level

    onIsActiveChanged: if (!isActive) _level = 1.0

    SequentialAnimation {
        running: root.isActive
        loops: Animation.Infinite
        NumberAnimation { target: root; property: "_level"; to: 0.35; duration: 450; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "_level"; to: 1.0; duration: 450; easing.type: Easing.InOutSine }
    }
}
