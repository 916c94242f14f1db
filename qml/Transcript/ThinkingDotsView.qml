pragma ComponentBehavior: Bound
import QtQuick
import Zorva.Ui

// Three dots; the highlighted one walks 0, 1, 2, 0 … every 0.45 s.
Item {
    id: root
    objectName: "thinkingDots"
    property int phase: 0
    implicitWidth: row.width
    implicitHeight: row.height + 16
    height: implicitHeight
    width: implicitWidth

    Row {
        id: row
        y: 8
        spacing: ZorvaMetrics.spacingS
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 8
                height: 8
                radius: ZorvaMetrics.radiusXS
                color: ZorvaColor.textSecondary
                scale: index === root.phase ? 1.3 : 0.7
                opacity: index === root.phase ? 1.0 : 0.35
                Behavior on scale { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
                Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }
            }
        }
    }
    Timer {
        interval: 450
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: root.phase = (root.phase + 1) % 3
    }
}
