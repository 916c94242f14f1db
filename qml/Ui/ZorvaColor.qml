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
    // The window buttons' yellow between signalRed and signalGreen.
    readonly property color signalYellow: "#FFCC00"
    // The slow-recognition warning on the dictation overlay's dark card.
    readonly property color signalYellowOnDark: "#FFD60A"
    // Incoming commits and a count of what is new: the blue beside success,
    // error and warning.
    readonly property color info: Qt.rgba(59 / 255, 130 / 255, 246 / 255, 1)
    // The agent's status line while it searches, reads or runs something.
    readonly property color activityBlue: Qt.rgba(35 / 255, 131 / 255, 226 / 255, 1)
    // The bright fill under the pointer and pressed, and the text and
    // symbols on it.
    readonly property color brightFillHovered: "#F2F2F2"
    readonly property color brightFillPressed: "#E6E6E6"
    readonly property color textOnBrightFill: "black"
    // The near-black behind the sign-in flow and its web sign-in window.
    readonly property color darkBackdrop: "#181818"
    // The edge and fill of a code box and a source card: a mid grey that
    // shows on either appearance.
    readonly property color codeBoxEdge: Qt.rgba(0.5, 0.5, 0.5, 0.1)

    // The dark glass of the floating overlays (dictation, the image viewer)
    // and their tooltips: the same in both appearances, so they read over any
    // window or picture.
    readonly property color overlayPill: Qt.rgba(0, 0, 0, 0.85)
    readonly property color overlayCard: Qt.rgba(0, 0, 0, 0.9)
    readonly property color overlayBar: Qt.rgba(0.12, 0.12, 0.12, 0.75)
    readonly property color overlayEdge: Qt.rgba(1, 1, 1, 0.08)
    readonly property color overlayTooltip: Qt.rgba(0.2, 0.2, 0.2, 0.95)
    // The composer's tooltips.
    readonly property color tooltipFill: Qt.rgba(0.22, 0.22, 0.22, 1)
    // The agent's terminal, dark in both appearances.
    readonly property color terminalBackground: Qt.rgba(0.11, 0.11, 0.12, 1)
    // A media card's grey before its picture comes.
    readonly property color mediaPlaceholder: Qt.rgba(42 / 255, 42 / 255, 42 / 255, 1)
    // The light grey or near-black behind a floating panel's own material
    // and a diagram.
    readonly property color panelMaterial: adaptive("#F2F2F2", "#1E1E1E")
    // The edge round a floating panel (the music player).
    readonly property color floatingEdge: adaptive(Qt.rgba(0, 0, 0, 0.10), Qt.rgba(1, 1, 1, 0.14))

    // Text, symbols and lines on a dark fill or picture, at the emphasis the
    // layer gives them (1 is full white).
    function onDark(opacity) {
        return withOpacity(onFill, opacity)
    }
    // Black at `opacity`: the scrims, shadows and dark fills laid over
    // content, the same in both appearances.
    function scrim(opacity) {
        return Qt.rgba(0, 0, 0, opacity)
    }

    // An appearance-dependent colour over any two colours (used in a binding,
    // it follows the appearance).
    function adaptive(light, darkColor) {
        return dark ? darkColor : light
    }
}
