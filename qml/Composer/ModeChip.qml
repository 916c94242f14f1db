import QtQuick
import QtQuick.Layouts
import Zorva.Ui
import Zorva.Composer

// The chip of the chosen input mode; its cross sets the mode back to none.
Rectangle {
    id: root
    property ComposerController composer: null
    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 16
    radius: height / 2
    color: ZorvaColor.surface

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingM
        AppIcon {
            systemName: root.composer ? root.composer.modeChipIcon : ""
            size: ZorvaMetrics.iconL
            color: ZorvaColor.accentBlue
        }
        ZorvaText {
            objectName: "modeChipTitle"
            text: root.composer ? root.composer.modeChipTitle : ""
            style: ZorvaFont.body
            weight: Font.Medium
            color: ZorvaColor.accentBlue
        }
        PlainButton {
            objectName: "modeChipRemove"
            implicitWidth: 20
            implicitHeight: 20
            Accessible.name: "Убрать режим"
            contentItem: Item {
                AppIcon { anchors.centerIn: parent; systemName: "xmark"; size: ZorvaMetrics.iconS; color: ZorvaColor.accentBlue }
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusML }
            onClicked: root.composer.clearMode()
        }
    }
}
