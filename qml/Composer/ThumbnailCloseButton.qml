import QtQuick
import Zorva.Ui

// The small round cross on a thumbnail's top-trailing corner.
PlainButton {
    id: root
    implicitWidth: 20
    implicitHeight: 20
    Accessible.name: "Убрать"
    scale: hovered ? 1.06 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: ZorvaColor.withOpacity(ZorvaColor.sheetBackground, 0.92)
            border.width: 0.5
            border.color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, root.hovered ? 0.18 : 0.1)
            Behavior on border.color { ColorAnimation { duration: 120 } }
        }
        AppIcon {
            anchors.centerIn: parent
            systemName: "xmark"
            size: 9 / 0.75
            color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, root.hovered ? 0.95 : 0.72)
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusML }
}
