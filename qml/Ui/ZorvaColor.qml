pragma Singleton
import QtQuick
import Zorva.Ui

// The shared palette: every entry follows the appearance (Appearance.dark).
ZorvaPalette {
    dark: Appearance.dark

    // An appearance-dependent colour over any two colours (used in a binding,
    // it follows the appearance).
    function adaptive(light, darkColor) {
        return dark ? darkColor : light
    }
}
