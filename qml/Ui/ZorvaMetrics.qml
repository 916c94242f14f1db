pragma Singleton
import QtQuick

// The spacing, corner and icon scales every screen lays out with, in pixels.
// A value outside a scale is a drawing's own measure.
QtObject {
    readonly property real spacingXXS: 2
    readonly property real spacingXS: 4
    readonly property real spacingS: 6
    readonly property real spacingM: 8
    readonly property real spacingML: 10
    readonly property real spacingL: 12
    readonly property real spacingXL: 16
    readonly property real spacingXXL: 20
    readonly property real spacingSection: 24
    readonly property real spacingPage: 32

    readonly property real radiusXXS: 2
    readonly property real radiusXS: 4
    readonly property real radiusS: 6
    readonly property real radiusM: 8
    readonly property real radiusML: 10
    readonly property real radiusL: 12
    readonly property real radiusXL: 14
    readonly property real radiusXXL: 16
    readonly property real radiusBubble: 18

    // The sizes a symbol is drawn at: beside a small caption (XXS, XS), in a
    // row or on a small button (S, M), on a toolbar or a card (L, XL), and
    // heading a sheet (XXL).
    readonly property real iconXXS: 10
    readonly property real iconXS: 11
    readonly property real iconS: 12
    readonly property real iconM: 14
    readonly property real iconL: 16
    readonly property real iconXL: 20
    readonly property real iconXXL: 24
}
