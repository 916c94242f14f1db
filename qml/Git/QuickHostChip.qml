import QtQuick
import Zorva.Ui

// A quick-insert chip: a hosting service's name; a click puts its address
// in the URL field, replacing what the field held.
PlainButton {
    id: chip
    property string label
    focusPolicy: Qt.StrongFocus
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    topPadding: 5
    bottomPadding: 5
    Accessible.name: label
    contentItem: ZorvaText {
        text: chip.label
        style: ZorvaFont.caption2
        color: ZorvaColor.textPrimary
    }
    background: Rectangle {
        radius: height / 2
        color: ZorvaColor.surface
        border.width: 0.5
        border.color: chip.hovered ? ZorvaColor.textTertiary : ZorvaColor.subtleBorder
    }
    FocusRing { cornerRadius: chip.height / 2 }
}
