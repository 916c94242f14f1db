import QtQuick
import Zorva.Ui

// The small rounded button of the project screens: a symbol and a text on a
// faint fill.
PlainButton {
    id: control
    property string systemName: "plus"
    property real symbolSize: 11
    property font textStyle: ZorvaFont.caption1
    spacing: ZorvaMetrics.spacingXS
    property real cornerRadius: ZorvaMetrics.radiusS
    property real fillOpacity: 0.10
    focusPolicy: Qt.StrongFocus
    leftPadding: ZorvaMetrics.spacingML
    rightPadding: ZorvaMetrics.spacingML
    topPadding: 5
    bottomPadding: 5

    contentItem: Row {
        spacing: control.spacing
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            systemName: control.systemName
            pixelSize: control.symbolSize
            color: ZorvaColor.textPrimary
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            style: control.textStyle
            weight: Font.Medium
            color: ZorvaColor.textPrimary
        }
    }
    background: Rectangle {
        radius: control.cornerRadius
        color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, control.hovered ? control.fillOpacity + 0.05 : control.fillOpacity)
    }
    FocusRing { cornerRadius: control.cornerRadius }
}
