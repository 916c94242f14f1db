import QtQuick
import Zorva.Ui

// A square symbol button: the symbol in a 44 × 44 frame on the 80 % surface,
// rounded 12; a plain desktop button look (a faint highlight on hover and press).
PlainButton {
    id: control
    property string iconName

    implicitWidth: 44
    implicitHeight: 44

    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            systemName: control.iconName
            pixelSize: ZorvaFont.title2.pixelSize
            color: ZorvaColor.textPrimary
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
        Rectangle {
            anchors.fill: parent
            radius: ZorvaMetrics.radiusL
            color: control.pressed ? ZorvaColor.pressedFill : control.hovered ? ZorvaColor.hoverFill : "transparent"
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
