import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A sign-in row: the provider's symbol (24 × 24, 12 from the leading edge) and
// the title centred in the space right of it; secondary style, 50 high.
ZorvaStyledButton {
    id: control
    property string title
    property string iconName

    variant: "secondary"
    implicitHeight: 50
    // Its width follows the container.
    Layout.fillWidth: true
    implicitWidth: 12 + 24 + label.implicitWidth + 32

    contentItem: Item {
        SymbolIcon {
            id: symbol
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            systemName: control.iconName
            pixelSize: ZorvaMetrics.iconXXL
            color: control.foregroundColor
        }
        ZorvaText {
            id: label
            anchors.left: symbol.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: control.title
            style: ZorvaFont.body
            color: control.foregroundColor
        }
    }
}
