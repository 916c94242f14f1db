import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui

// A single-line field of the clone forms: on the surface colour, monospaced
// unless told otherwise, outlined unless told otherwise; the outline turns
// to the accent while the field has the keyboard focus. It has no submit
// action: Return does nothing.
TextField {
    id: field
    property real cornerRadius: ZorvaMetrics.radiusM
    property bool outlined: true
    property bool monospaced: true
    property bool compact: false

    font: monospaced ? (compact ? ZorvaFont.codeSmall : ZorvaFont.codeCaption)
                     : (compact ? ZorvaFont.caption1 : ZorvaFont.subheadline)
    padding: ZorvaMetrics.spacingML
    color: ZorvaColor.textPrimary
    placeholderTextColor: ZorvaColor.textTertiary
    selectionColor: ZorvaColor.withOpacity(ZorvaColor.accentAdaptive, 0.35)
    selectedTextColor: ZorvaColor.textPrimary
    selectByMouse: true
    background: Rectangle {
        radius: field.cornerRadius
        color: ZorvaColor.surface
        border.width: field.activeFocus ? 1.5 : (field.outlined ? 0.5 : 0)
        border.color: field.activeFocus ? ZorvaColor.accentAdaptive : ZorvaColor.subtleBorder
    }
}
