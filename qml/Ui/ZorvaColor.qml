pragma Singleton
import QtQuick
import Zorva.Ui

// The shared palette: every entry follows the appearance (Appearance.dark).
ZorvaPalette {
    dark: Appearance.dark

    // Fixed colours, the same in both appearances.
    // Text and symbols on a coloured or dark fill (a blue badge, a tooltip,
    // the media viewer's controls).
    readonly property color onFill: "white"
    // The face of a default button that is white in both appearances.
    readonly property color brightFill: "white"
    // The signal colours a file's kind is drawn in, and an error on a card.
    readonly property color signalGreen: "#34C759"
    readonly property color signalBlue: "#007AFF"
    readonly property color signalRed: "#FF3B30"
    readonly property color signalGray: "#8E8E93"
    readonly property color signalOrange: "#FF9500"
    readonly property color signalPurple: "#AF52DE"

    // An appearance-dependent colour over any two colours (used in a binding,
    // it follows the appearance).
    function adaptive(light, darkColor) {
        return dark ? darkColor : light
    }
}
