import QtQuick
import QtQuick.Controls
import Zorva.Ui

// A control of the mini player: a symbol in a small box, dimmed while it
// can do nothing; Tab reaches it, Space or Return presses it.
PlainButton {
    id: root
    property string systemName
    property real iconSize: 13
    property real boxWidth: 28
    property real boxHeight: 24
    property bool dimmed: false
    property string help: ""
    implicitWidth: boxWidth
    implicitHeight: boxHeight
    Accessible.name: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            systemName: root.systemName
            pixelSize: root.iconSize
            color: root.dimmed ? ZorvaColor.textTertiary : ZorvaColor.textPrimary
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: root.hovered && !root.dimmed ? ZorvaColor.hoverFill : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
