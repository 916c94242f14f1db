import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A panel with nothing to show yet: a faint symbol and a line saying when it will.
Item {
    id: root
    property string icon
    property string text
    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width
        spacing: ZorvaMetrics.spacingL
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            systemName: root.icon
            size: 28
            color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.5)
        }
        ZorvaText {
            objectName: "emptyText"
            Layout.fillWidth: true
            Layout.leftMargin: ZorvaMetrics.spacingXXL
            Layout.rightMargin: ZorvaMetrics.spacingXXL
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.text
            style: ZorvaFont.subheadline
            color: ZorvaColor.textTertiary
        }
    }
}
