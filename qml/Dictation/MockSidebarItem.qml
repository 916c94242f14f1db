import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// One item of the drawn settings sidebar; the selected one on system blue.
Rectangle {
    id: root
    property string icon
    property string label
    property bool selected: false
    // The host's function picking a grey for the appearance (light, dark); a
    // function in a property, which Qt 6.4's qmllint cannot tell is callable.
    property var grey

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 8
    radius: 5
    color: selected ? ZorvaColor.systemBlue : "transparent"
    RowLayout {
        id: row
        x: 8
        y: 4
        width: parent.width - 16
        spacing: ZorvaMetrics.spacingS
        AppIcon {
            Layout.preferredWidth: 14
            systemName: root.icon
            size: ZorvaMetrics.iconS
            color: root.selected ? ZorvaColor.onFill : root.grey(85, 170) // qmllint disable type
        }
        ZorvaText {
            Layout.fillWidth: true
            text: root.label
            style: ZorvaFont.micro
            color: root.selected ? ZorvaColor.onFill : root.grey(51, 221) // qmllint disable type
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            elide: Text.ElideRight
        }
    }
}
