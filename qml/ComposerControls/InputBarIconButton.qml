import QtQuick
import Zorva.Ui
import Zorva.ComposerControls

// A square icon button of the composer: the symbol in a 28 px frame, a hover
// fill, and while hovered its tooltip request (text and shortcut label) sent
// to the bar's hub. `shortcut` is only the badge: the button registers no key.
PlainButton {
    id: control
    property string systemImage
    property string tooltip
    property string shortcut: ""
    property TooltipHub tooltipHub: null

    implicitWidth: 28
    implicitHeight: 28
    Accessible.name: tooltip
    Accessible.role: Accessible.Button

    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            systemName: control.systemImage
            size: ZorvaMetrics.iconL
            color: ZorvaColor.textSecondary
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: control.hovered ? ZorvaColor.hoverFill : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }

    TooltipProbe {
        hub: control.tooltipHub
        control: control
        active: control.hovered
        text: control.tooltip
        shortcut: control.shortcut
    }
}
