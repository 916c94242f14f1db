import QtQuick

// Shows its child rising 14 px into place while it grows from 94 % and fades
// in, `delay` seconds after it comes on screen.
Item {
    id: root
    property real delay: 0
    default property alias content: host.data
    property bool revealed: false

    implicitWidth: host.childrenRect.width
    implicitHeight: host.childrenRect.height

    Item {
        id: host
        width: root.width
        height: root.height
        opacity: root.revealed ? 1 : 0
        scale: root.revealed ? 1 : 0.94
        transformOrigin: Item.Bottom
        y: root.revealed ? 0 : 14
        Behavior on opacity { SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.01 } }
        Behavior on scale { SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.005 } }
        Behavior on y { SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.25 } }
    }

    Timer {
        interval: Math.round(root.delay * 1000)
        running: true
        onTriggered: root.revealed = true
    }
}
