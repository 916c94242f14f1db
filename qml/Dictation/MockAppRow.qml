import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One application of the drawn privacy list, with its switch; the app's own
// row is tinted and its switch ringed in blue.
Rectangle {
    id: root
    property string name
    property bool isOn: false
    property bool highlighted: false
    property color titleColor
    property color trackOff

    width: parent ? parent.width : 200
    implicitHeight: row.implicitHeight + 14
    color: highlighted ? ZorvaColor.withOpacity(ZorvaColor.systemBlue, 0.08) : "transparent"
    RowLayout {
        id: row
        x: 10
        y: 7
        width: parent.width - 20
        ZorvaText {
            Layout.fillWidth: true
            text: root.name
            style: ZorvaFont.caption2
            weight: root.highlighted ? Font.DemiBold : Font.Normal
            color: root.titleColor
        }
        Item {
            implicitWidth: 30
            implicitHeight: 19
            Rectangle {
                anchors.centerIn: parent
                width: 26
                height: 15
                radius: 7.5
                color: root.isOn ? ZorvaColor.checkmarkGreen : root.trackOff
                Rectangle {
                    width: 13
                    height: 13
                    radius: 6.5
                    y: 1
                    x: root.isOn ? parent.width - width - 1 : 1
                    color: ZorvaColor.brightFill
                }
            }
            Rectangle {
                visible: root.highlighted
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 2
                border.color: ZorvaColor.withOpacity(ZorvaColor.systemBlue, 0.8)
            }
        }
    }
}
