import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One input mode as a card of the attachment sheet; the chosen one is blue
// and carries a check mark.
PlainButton {
    id: root
    property string iconName
    property string title
    property string subtitle
    property bool isSelected: false
    Accessible.name: title
    Accessible.checked: isSelected
    topPadding: ZorvaMetrics.spacingL
    bottomPadding: ZorvaMetrics.spacingL

    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingXL
        Item {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 24
            AppIcon {
                anchors.centerIn: parent
                systemName: root.iconName
                size: ZorvaMetrics.iconXXL
                color: root.isSelected ? ZorvaColor.accentBlue : ZorvaColor.textPrimary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: ZorvaMetrics.spacingXXS
            ZorvaText {
                Layout.fillWidth: true
                text: root.title
                style: ZorvaFont.body
                color: root.isSelected ? ZorvaColor.accentBlue : ZorvaColor.textPrimary
                elide: Text.ElideRight
            }
            ZorvaText {
                Layout.fillWidth: true
                text: root.subtitle
                style: ZorvaFont.caption1
                color: ZorvaColor.textTertiary
                elide: Text.ElideRight
            }
        }
        AppIcon {
            objectName: "modeCheckmark"
            visible: root.isSelected
            systemName: "checkmark"
            size: 18
            color: ZorvaColor.accentBlue
        }
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }
}
