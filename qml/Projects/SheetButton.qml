import QtQuick
import Zorva.Ui

// The sheets' buttons: "Отмена" is a plain text, the default action is black
// on white while it may be pressed (the same in both appearances), else
// greyed out.
PlainButton {
    id: control
    property bool primary: false
    focusPolicy: Qt.StrongFocus
    leftPadding: primary ? 14 : 12
    rightPadding: primary ? 14 : 12
    topPadding: ZorvaMetrics.spacingS
    bottomPadding: ZorvaMetrics.spacingS

    contentItem: ZorvaText {
        text: control.text
        style: ZorvaFont.subheadline
        weight: control.primary ? Font.Medium : Font.Normal
        color: !control.primary ? ZorvaColor.textSecondary
             : control.enabled ? ZorvaColor.textOnBrightFill : ZorvaColor.textTertiary
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: !control.primary ? "transparent"
             : control.enabled ? ZorvaColor.brightFill : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
        border.width: control.primary && control.enabled ? 0.5 : 0
        border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.4)
    }
    HoverBackground {
        visible: !control.primary
        cornerRadius: ZorvaMetrics.radiusS
        hoverColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.15)
        pressedColor: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.20)
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
