import QtQuick
import Zorva.Ui

// The composer's tooltip bubble: the text in white and, when given, the
// shortcut as a badge, on a dark grey rounded box that looks the same in
// both appearances. It keeps its natural size: the text never wraps.
Item {
    id: bubble
    property string text
    property string shortcut: ""

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 12
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        id: shadow
        anchors.fill: box
        anchors.topMargin: ZorvaMetrics.spacingXXS
        anchors.bottomMargin: -2
        radius: 7
        color: ZorvaColor.scrim(0.3)
        opacity: 0.6
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.tooltipFill
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingM
        ZorvaText {
            objectName: "tooltipText"
            anchors.verticalCenter: parent.verticalCenter
            text: bubble.text
            style: ZorvaFont.caption1
            color: ZorvaColor.onFill
        }
        Rectangle {
            objectName: "tooltipBadge"
            anchors.verticalCenter: parent.verticalCenter
            visible: bubble.shortcut !== ""
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 2
            radius: 3
            color: ZorvaColor.hoverFill
            ZorvaText {
                id: badgeText
                anchors.centerIn: parent
                text: bubble.shortcut
                style: ZorvaFont.caption2
                weight: Font.Medium
                color: ZorvaColor.withOpacity(ZorvaColor.textPrimary, 0.85)
            }
        }
    }
}
