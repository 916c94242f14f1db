import QtQuick
import Zorva.Ui

// A button drawn in one of the design system's three styles:
// "primary" (black text on a 15 % indigo tint, rounded, shrinks when pressed),
// "secondary" (primary text on the 80 % surface, rounded, no press scale),
// "ghost" (secondary text, no background, shrinks when pressed).
// Give it a contentItem; `foregroundColor` is the colour its text and symbols use.
PlainButton {
    id: control
    property string variant: "primary"

    // Black on the primary tint in both appearances, as the style is drawn.
    readonly property color foregroundColor: variant === "primary" ? "black"
                                           : variant === "secondary" ? ZorvaColor.textPrimary
                                           : ZorvaColor.textSecondary
    readonly property bool scalesWhenPressed: variant !== "secondary"

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)

    scale: scalesWhenPressed && control.pressed ? 0.98 : 1.0
    Behavior on scale {
        enabled: control.scalesWhenPressed
        NumberAnimation { duration: 100; easing.type: Easing.InOutQuad }
    }

    background: Rectangle {
        radius: ZorvaMetrics.radiusL
        visible: control.variant !== "ghost"
        color: control.variant === "primary" ? ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.15)
             : control.variant === "secondary" ? ZorvaColor.withOpacity(ZorvaColor.surface, 0.8)
             : "transparent"
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusL }
}
