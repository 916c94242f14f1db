import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One source of the attachment sheet: a large icon over its title.
PlainButton {
    id: root
    property string iconName
    property string title
    implicitHeight: 80
    Accessible.name: title
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: ZorvaColor.withOpacity(ZorvaColor.surface, root.hovered ? 1 : 0.8)
    }
    contentItem: ColumnLayout {
        spacing: ZorvaMetrics.spacingM
        Item { Layout.fillHeight: true }
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            systemName: root.iconName
            size: ZorvaMetrics.iconXXL
            color: ZorvaColor.accentBlue
        }
        ZorvaText {
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            style: ZorvaFont.caption1
            color: ZorvaColor.textPrimary
        }
        Item { Layout.fillHeight: true }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
