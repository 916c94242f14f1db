import QtQuick
import Zorva.Ui

// One category pill: its title on a capsule, filled while selected.
PlainButton {
    id: control
    property bool selected: false
    leftPadding: ZorvaMetrics.spacingL
    rightPadding: ZorvaMetrics.spacingL
    topPadding: 5
    bottomPadding: 5
    Accessible.name: text

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font.family: ZorvaFont.family
        font.pixelSize: ZorvaFont.caption2.pixelSize
        font.weight: Font.Medium
        color: control.selected ? ZorvaColor.textPrimary : ZorvaColor.textSecondary
    }
    background: Rectangle {
        radius: height / 2
        color: control.selected ? ZorvaColor.hoverFill : (control.hovered ? ZorvaColor.withOpacity(ZorvaColor.hoverFill, 0.5) : "transparent")
        border.width: control.selected ? 0.5 : 0
        border.color: ZorvaColor.subtleBorder
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }
    FocusRing { cornerRadius: control.height / 2 }
}
