import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The stand-in tooltip bubble: the text and, when given, the shortcut.
Rectangle {
    id: root
    property string text
    property string shortcut
    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    width: implicitWidth
    height: implicitHeight
    radius: 6
    color: ZorvaColor.sheetBackground
    border.width: 0.5
    border.color: ZorvaColor.strongBorder
    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Text { text: root.text; font: ZorvaFont.caption1; color: ZorvaColor.textPrimary }
        Text {
            visible: root.shortcut.length > 0
            text: root.shortcut
            font: ZorvaFont.caption1
            color: ZorvaColor.textTertiary
        }
    }
}
