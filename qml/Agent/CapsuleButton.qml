import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The white capsule of the runtime's install and update buttons: black
// content in both appearances, a focus ring from the keyboard.
PlainButton {
    id: control
    property string symbol: ""
    property string label: ""
    property real fontSize: 14
    property int fontWeight: Font.Normal

    Accessible.name: label
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingM
        AppIcon {
            visible: control.symbol.length > 0
            systemName: control.symbol
            size: control.fontSize
            color: ZorvaColor.textOnBrightFill
        }
        ZorvaText {
            text: control.label
            style: Qt.font({ family: ZorvaFont.family, pixelSize: control.fontSize })
            weight: control.fontWeight
            color: ZorvaColor.textOnBrightFill
        }
    }
    background: Rectangle {
        radius: height / 2
        color: control.down ? ZorvaColor.brightFillPressed : ZorvaColor.brightFill
        border.width: ZorvaColor.dark ? 0 : 1
        border.color: ZorvaColor.border
    }
    FocusRing { cornerRadius: control.height / 2 }
}
