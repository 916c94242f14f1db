import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The general full-width button: optional symbol and title centred together,
// 50 high. Disabled (isDisabled) it is drawn at 60 % and emits no clicked().
ZorvaStyledButton {
    id: control
    property string title
    property string iconName
    property bool isDisabled: false

    enabled: !isDisabled
    opacity: isDisabled ? 0.6 : 1.0
    implicitHeight: 50
    // Stretched to the width a layout offers, as wide buttons are.
    Layout.fillWidth: true
    implicitWidth: row.implicitWidth + 32

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingM
            SymbolIcon {
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                systemName: control.iconName
                pixelSize: ZorvaFont.headline.pixelSize + 2
                color: control.foregroundColor
            }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                style: ZorvaFont.headline
                color: control.foregroundColor
            }
        }
    }
}
