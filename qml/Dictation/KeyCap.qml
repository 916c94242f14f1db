import QtQuick
import Zorva.Ui

// A drawn Control key cap: the large one (sign above the word) or the small
// one (sign before the word).
Rectangle {
    id: root
    property bool small: false
    width: small ? 90 : 96
    height: small ? 34 : 66
    radius: small ? 9 : 14
    border.width: small ? 0.6 : 0.7
    border.color: small ? ZorvaColor.subtleBorder : ZorvaColor.strongBorder
    gradient: Gradient {
        GradientStop { position: 0; color: root.small ? ZorvaColor.subtleFill : ZorvaColor.hoverFill }
        GradientStop { position: 1; color: ZorvaColor.subtleFill }
    }

    // The large cap's shadow.
    Rectangle {
        visible: !root.small
        z: -1
        anchors.fill: parent
        anchors.topMargin: ZorvaMetrics.spacingXS
        anchors.bottomMargin: -4
        radius: parent.radius
        color: ZorvaColor.scrim(0.12)
    }

    Column {
        visible: !root.small
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingXS
        ZorvaText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "⌃"
            style: ZorvaFont.h1
            weight: Font.DemiBold
        }
        ZorvaText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "control"
            style: ZorvaFont.caption2
            weight: Font.Medium
        }
    }
    Row {
        visible: root.small
        anchors.centerIn: parent
        spacing: 5
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: "⌃"
            style: ZorvaFont.title3
            weight: Font.DemiBold
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Control"
            style: ZorvaFont.caption2
            weight: Font.DemiBold
        }
    }
}
