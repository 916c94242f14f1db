pragma Singleton
import QtQuick
import Zorva.Ui

// The shared palette. Every entry follows the appearance (Appearance.dark);
// the values come from the one table in the core library.
QtObject {
    readonly property bool dark: Appearance.dark

    readonly property color background: DesignTables.paletteColor("background", dark)
    readonly property color surface: DesignTables.paletteColor("surface", dark)
    readonly property color active: DesignTables.paletteColor("active", dark)
    readonly property color inputBackground: DesignTables.paletteColor("inputBackground", dark)
    readonly property color sheetBackground: DesignTables.paletteColor("sheetBackground", dark)
    readonly property color codeBlockBackground: DesignTables.paletteColor("codeBlockBackground", dark)
    readonly property color inlineCodeText: DesignTables.paletteColor("inlineCodeText", dark)
    readonly property color secondarySurface: DesignTables.paletteColor("secondarySurface", dark)
    readonly property color textPrimary: DesignTables.paletteColor("textPrimary", dark)
    readonly property color textSecondary: DesignTables.paletteColor("textSecondary", dark)
    readonly property color textPlaceholder: DesignTables.paletteColor("textPlaceholder", dark)
    readonly property color border: DesignTables.paletteColor("border", dark)
    readonly property color textTertiary: DesignTables.paletteColor("textTertiary", dark)
    readonly property color overlay: DesignTables.paletteColor("overlay", dark)
    readonly property color glassTintActive: DesignTables.paletteColor("glassTintActive", dark)
    readonly property color subtleFill: DesignTables.paletteColor("subtleFill", dark)
    readonly property color cardFill: DesignTables.paletteColor("cardFill", dark)
    readonly property color hoverFill: DesignTables.paletteColor("hoverFill", dark)
    readonly property color pressedFill: DesignTables.paletteColor("pressedFill", dark)
    readonly property color subtleBorder: DesignTables.paletteColor("subtleBorder", dark)
    readonly property color strongBorder: DesignTables.paletteColor("strongBorder", dark)
    readonly property color primaryPurple: DesignTables.paletteColor("primaryPurple", dark)
    readonly property color primaryPurpleHover: DesignTables.paletteColor("primaryPurpleHover", dark)
    readonly property color checkmarkGreen: DesignTables.paletteColor("checkmarkGreen", dark)
    readonly property color lemon: DesignTables.paletteColor("lemon", dark)
    readonly property color lemonDark: DesignTables.paletteColor("lemonDark", dark)
    readonly property color accent: DesignTables.paletteColor("accent", dark)
    readonly property color accentAdaptive: DesignTables.paletteColor("accentAdaptive", dark)
    readonly property color accentText: DesignTables.paletteColor("accentText", dark)
    readonly property color primaryButton: DesignTables.paletteColor("primaryButton", dark)
    readonly property color primaryButtonText: DesignTables.paletteColor("primaryButtonText", dark)
    readonly property color success: DesignTables.paletteColor("success", dark)
    readonly property color error: DesignTables.paletteColor("error", dark)
    readonly property color warning: DesignTables.paletteColor("warning", dark)
    readonly property color iOSBlue: DesignTables.paletteColor("iOSBlue", dark)
    readonly property color selectionPurple: DesignTables.paletteColor("selectionPurple", dark)

    // Platform colours that are not palette entries, as the desktop draws them.
    readonly property color systemBlue: DesignTables.systemBlue(dark)
    readonly property color secondaryLabel: dark ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(0, 0, 0, 0.5)

    // An appearance-dependent colour over any two colours (used in a binding,
    // it follows the appearance).
    function adaptive(light, darkColor) {
        return dark ? darkColor : light
    }

    // The colour with its opacity multiplied by `opacity`.
    function withOpacity(c, opacity) {
        return Qt.rgba(c.r, c.g, c.b, c.a * opacity)
    }
}
