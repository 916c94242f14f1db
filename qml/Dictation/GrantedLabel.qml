import QtQuick
import Zorva.Ui

// "Разрешено" with its check mark, in green.
Row {
    spacing: 4
    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        systemName: "checkmark.circle.fill"
        size: 14
        color: ZorvaColor.success
    }
    ZorvaText {
        anchors.verticalCenter: parent.verticalCenter
        text: "Разрешено"
        style: ZorvaFont.subheadline
        color: ZorvaColor.success
    }
}
