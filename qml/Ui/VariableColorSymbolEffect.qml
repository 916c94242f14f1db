import QtQuick

// The "working" pulse of a symbol: put it inside the symbol. While isActive
// the symbol's opacity pulses; when inactive the symbol is drawn still.
Item {
    id: root
    property bool isActive: false
    readonly property Item target: parent

    onIsActiveChanged: if (!isActive && target) target.opacity = 1.0

    SequentialAnimation {
        running: root.isActive && root.target !== null
        loops: Animation.Infinite
        NumberAnimation { target: root.target; property: "opacity"; to: 0.35; duration: 450; easing.type: Easing.InOutSine }
        NumberAnimation { target: root.target; property: "opacity"; to: 1.0; duration: 450; easing.type: Easing.InOutSine }
    }
}
