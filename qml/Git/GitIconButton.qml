import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// The git panel's small icon button: the symbol in a 22 × 22 frame, a
// surface fill and the primary colour under the pointer, its tip as a tooltip.
PlainButton {
    id: control
    property string symbol
    property string tip
    focusPolicy: Qt.StrongFocus
    implicitWidth: 22
    implicitHeight: 22
    Accessible.name: tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.delay: 600
    ToolTip.text: tip
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            systemName: control.symbol
            size: ZorvaMetrics.iconS
            color: control.hovered ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusXS
        color: control.hovered ? ZorvaColor.surface : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusXS }
}
