import QtQuick
import Zorva.Ui

// A section header's count: white on a half-tinted capsule.
Rectangle {
    id: badge
    property int count: 0
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 2
    radius: height / 2
    color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.5)
    ZorvaText {
        id: label
        anchors.centerIn: parent
        text: badge.count
        style: ZorvaFont.codeMicro
        weight: Font.Bold
        color: ZorvaColor.onFill
    }
}
