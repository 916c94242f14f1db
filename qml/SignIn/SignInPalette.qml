import QtQuick
import Zorva.Ui

// The one palette of the sign-in screens: the dark palette whatever the
// app's theme, and the flow's own tints (white at the opacities the screens
// name). The flow makes one and every screen and box of it reads it.
ZorvaPalette {
    dark: true

    // The near-black behind every sign-in screen.
    readonly property color backdrop: ZorvaColor.darkBackdrop
    // The flow's one red, of every error text on its screens: the desktop's
    // red for dark surfaces, brighter on the near-black than the palette's
    // `error`.
    readonly property color systemRed: "#FF453A"

    // White at `opacity`: the flow's texts, lines and faint fills.
    function ink(opacity) {
        return Qt.rgba(1, 1, 1, opacity)
    }
}
