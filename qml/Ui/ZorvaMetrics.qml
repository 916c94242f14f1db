pragma Singleton
import QtQuick

// The spacing and corner scales every screen lays out with, in pixels. A
// value outside the scale is a drawing's own measure, not a spacing.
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
}
