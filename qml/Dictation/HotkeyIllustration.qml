import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The onboarding's last drawing: two Control caps for the double press, and
// the hint that one more press sends the speech into the text field.
ColumnLayout {
    spacing: ZorvaMetrics.spacingSection

    Item { Layout.fillHeight: true }

    Rectangle {
        objectName: "keyCapCard"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 300
        implicitHeight: capColumn.implicitHeight + 56
        radius: 24
        color: ZorvaColor.withOpacity(ZorvaColor.sheetBackground, 0.85)
        border.width: 0.6
        border.color: ZorvaColor.strongBorder
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: ZorvaMetrics.spacingS
            anchors.bottomMargin: -6
            anchors.leftMargin: ZorvaMetrics.spacingXXS
            anchors.rightMargin: ZorvaMetrics.spacingXXS
            radius: parent.radius
            color: ZorvaColor.scrim(0.05)
        }
        Column {
            id: capColumn
            anchors.centerIn: parent
            spacing: 18
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: ZorvaMetrics.spacingML
                KeyCap { }
                KeyCap { }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: ZorvaMetrics.spacingM
                Rectangle { width: 7; height: 7; radius: 3.5; color: ZorvaColor.primaryPurple; anchors.verticalCenter: parent.verticalCenter }
                Rectangle { width: 82; height: 4; radius: ZorvaMetrics.radiusXXS; color: ZorvaColor.withOpacity(ZorvaColor.primaryPurple, 0.25); anchors.verticalCenter: parent.verticalCenter }
                Rectangle { width: 7; height: 7; radius: 3.5; color: ZorvaColor.primaryPurple; anchors.verticalCenter: parent.verticalCenter }
            }
            ZorvaText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Двойное нажатие Control"
                style: ZorvaFont.h2
                weight: Font.DemiBold
            }
            ZorvaText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Запуск записи"
                style: ZorvaFont.caption1
                weight: Font.Medium
                color: ZorvaColor.textSecondary
            }
        }
    }

    Column {
        Layout.alignment: Qt.AlignHCenter
        spacing: ZorvaMetrics.spacingML
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: ZorvaMetrics.spacingML
            KeyCap { small: true; anchors.verticalCenter: parent.verticalCenter }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                systemName: "arrow.right"
                size: ZorvaMetrics.iconM
                color: ZorvaColor.textSecondary
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 42
                height: 34
                radius: 9
                color: ZorvaColor.subtleFill
                AppIcon {
                    anchors.centerIn: parent
                    systemName: "text.cursor"
                    size: ZorvaMetrics.iconXL
                    color: ZorvaColor.primaryPurple
                }
            }
        }
        ZorvaText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Еще одно нажатие отправит речь в текст"
            style: ZorvaFont.caption2
            weight: Font.Medium
            color: ZorvaColor.textSecondary
        }
    }

    Item { Layout.fillHeight: true }
}
