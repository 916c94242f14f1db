import QtQuick
import Zorva.Ui

// The prominent small button of a permission row or card.
PlainButton {
    id: control
    property real hoveredOpacity: 0.88
    leftPadding: 14
    rightPadding: 14
    topPadding: 5
    bottomPadding: 5
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.primaryButton
        opacity: hover.hoverOpacity
        HoverScale { id: hover; hoveredOpacity: control.hoveredOpacity }
    }
    contentItem: ZorvaText {
        text: control.text
        style: ZorvaFont.caption1
        weight: Font.Medium
        color: ZorvaColor.primaryButtonText
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusS }
}
