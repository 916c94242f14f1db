import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// A single-line field of the settings: a bezel that lights up with the focus.
TextField {
    id: field
    placeholderTextColor: ZorvaColor.textTertiary
    font: ZorvaFont.subheadline
    color: ZorvaColor.textPrimary
    selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.35)
    selectedTextColor: ZorvaColor.textPrimary
    padding: 7
    background: Rectangle {
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.10)
        border.width: field.activeFocus ? 1.5 : 0.5
        border.color: field.activeFocus ? ZorvaColor.systemBlue : ZorvaColor.strongBorder
    }
}
