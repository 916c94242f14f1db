import QtQuick
import Zorva.Ui
import Zorva.SignIn

// The wide sign-in button: an optional symbol or image and the title, 36 high;
// primary is white with black text, secondary a faint white fill with a border.
PlainButton {
    id: control
    property string image
    property string systemIcon
    property string title
    property bool isPrimary: false
    required property SignInPalette colors
    readonly property color titleColor: isPrimary ? ZorvaColor.textOnBrightFill : colors.ink(1)
    readonly property color backgroundColor: isPrimary ? colors.ink(hovered ? 0.92 : 1)
                                                       : colors.ink(hovered ? 0.08 : 0.04)

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24
    opacity: enabled ? 1.0 : 0.5

    background: Rectangle {
        radius: ZorvaMetrics.radiusM
        color: control.backgroundColor
        border.width: control.isPrimary ? 0 : 1
        border.color: control.colors.ink(0.12)
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM; colors: control.colors }

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: ZorvaMetrics.spacingML
            SymbolIcon {
                visible: control.systemIcon !== ""
                anchors.verticalCenter: parent.verticalCenter
                systemName: control.systemIcon
                pixelSize: ZorvaMetrics.iconM
                color: control.titleColor
                width: 18
            }
            Image {
                visible: control.systemIcon === "" && control.image !== ""
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                sourceSize.width: 36
                sourceSize.height: 36
                fillMode: Image.PreserveAspectFit
                // Drawn in its own colours (black leaves the mark untinted).
                source: control.image !== "" ? DesignTables.iconSourceForDrawing(control.image, "black") : ""
            }
            ZorvaText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                style: ZorvaFont.subheadline
                weight: Font.Medium
                color: control.titleColor
            }
        }
    }
}
