import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A generated track: a link that hands the address to the system's player.
PlainButton {
    id: root
    property url url
    objectName: "musicRow"
    padding: ZorvaMetrics.spacingL
    activeFocusOnTab: true
    onClicked: DesignTables.openLink(root.url)

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        color: Qt.alpha(ZorvaColor.secondarySurface, 0.5)
        border.width: root.visualFocus ? 2 : 0
        border.color: ZorvaColor.primaryPurple
    }
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingL
        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: ZorvaColor.secondarySurface
            AppIcon { anchors.centerIn: parent; systemName: "music.note"; size: ZorvaMetrics.iconXL; color: ZorvaColor.accentAdaptive }
        }
        ZorvaText {
            text: "Прослушать музыку"
            color: ZorvaColor.textPrimary
            style: ZorvaFont.standard
        }
        Item { Layout.fillWidth: true }
        AppIcon { systemName: "play.fill"; size: ZorvaMetrics.iconM; color: ZorvaColor.textSecondary }
    }
}
