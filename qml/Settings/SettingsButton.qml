import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// A button of the settings pages: a symbol (optional) and a text on a faint
// fill; destructive ones in the error colour, prominent ones black on white
// (white on black when dark). Tab reaches it; Space and Return press it.
PlainButton {
    id: control
    property string symbol: ""
    property bool destructive: false
    property bool prominent: false
    property bool flat: false
    focusPolicy: Qt.StrongFocus
    leftPadding: flat ? 2 : 12
    rightPadding: flat ? 2 : 12
    topPadding: 5
    bottomPadding: 5
    opacity: enabled ? 1 : 0.45
    Accessible.name: text

    readonly property color foreground: destructive ? ZorvaColor.error
                                      : prominent ? ZorvaColor.primaryButtonText : ZorvaColor.textPrimary

    // Centred when the button is wider than its content (the alert's buttons
    // share their row).
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingS
        Item { Layout.fillWidth: true }
        AppIcon {
            visible: control.symbol !== ""
            systemName: control.symbol
            size: ZorvaMetrics.iconM
            color: control.foreground
        }
        ZorvaText {
            text: control.text
            style: ZorvaFont.subheadline
            weight: control.prominent ? Font.Medium : Font.Normal
            color: control.foreground
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        visible: !control.flat
        radius: ZorvaMetrics.radiusM
        color: control.prominent ? ZorvaColor.primaryButton
             : control.hovered ? ZorvaColor.hoverFill : ZorvaColor.cardFill
        border.width: control.prominent ? 0 : 0.5
        border.color: ZorvaColor.subtleBorder
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }
}
