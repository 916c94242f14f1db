import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A wide button with a title and an optional symbol: the primary style when
// prominent, the secondary one otherwise.
ZorvaStyledButton {
    id: control
    property string title
    property string iconName
    property bool isProminent: false

    variant: isProminent ? "primary" : "secondary"
    implicitHeight: 50
    // Stretched to the width a layout offers, as wide buttons are.
    Layout.fillWidth: true
    implicitWidth: row.implicitWidth + 32

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingS
            SymbolIcon {
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                systemName: control.iconName
                pixelSize: ZorvaMetrics.iconL
                color: control.foregroundColor
            }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                style: ZorvaFont.standard
                weight: Font.DemiBold
                color: control.foregroundColor
            }
        }
    }
}
