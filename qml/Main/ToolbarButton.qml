import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// A small plain icon button of the toolbar with its help text; Return,
// Enter and Space press it from the keyboard.
PlainButton {
    id: control
    property string systemName
    property real iconSize: 18
    property string help
    property color iconColor: ZorvaColor.textSecondary

    focusPolicy: Qt.StrongFocus
    implicitWidth: 30
    implicitHeight: 28
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            systemName: control.systemName
            size: control.iconSize
            color: control.iconColor
        }
    }
    Accessible.name: help
    ToolTip.visible: hovered && help.length > 0
    ToolTip.delay: 600
    ToolTip.text: help

    HoverBackground { cornerRadius: ZorvaMetrics.radiusS }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
