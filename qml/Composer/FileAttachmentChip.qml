import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A pending file that is not an image: its kind's icon, its name on one line
// and a cross, in a capsule.
Rectangle {
    id: root
    property string filename
    property string iconName: "doc"
    signal remove()

    implicitWidth: Math.min(row.implicitWidth + 20, 260)
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: ZorvaColor.scrim(0.22)
    border.width: 0.5
    border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: ZorvaMetrics.spacingML
        anchors.rightMargin: ZorvaMetrics.spacingML
        spacing: ZorvaMetrics.spacingS
        AppIcon {
            objectName: "chipIcon"
            readonly property string name: root.iconName
            systemName: root.iconName
            size: 11 / 0.75
            color: ZorvaColor.textSecondary
        }
        ZorvaText {
            objectName: "chipName"
            Layout.fillWidth: true
            Layout.maximumWidth: 200
            text: root.filename
            style: ZorvaFont.caption1
            weight: Font.Medium
            elide: Text.ElideMiddle
            maximumLineCount: 1
            color: ZorvaColor.textPrimary
        }
        PlainButton {
            id: removeButton
            objectName: "chipRemove"
            implicitWidth: 16
            implicitHeight: 16
            Accessible.name: "Убрать файл " + root.filename
            contentItem: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: removeButton.hovered ? ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.25)
                                                : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.2)
                    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.InOutQuad } }
                }
                AppIcon {
                    anchors.centerIn: parent
                    systemName: "xmark"
                    size: 9 / 0.75
                    color: removeButton.hovered ? ZorvaColor.onFill : ZorvaColor.textTertiary
                }
            }
            FocusRing { cornerRadius: ZorvaMetrics.radiusM }
            onClicked: root.remove()
        }
    }
}
