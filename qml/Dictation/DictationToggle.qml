import QtQuick
import QtQuick.Templates as T
import Zorva.Ui

// A labelled switch row of the dictation page: Tab reaches it, Space and
// Return flip it, and the ring shows where the keyboard is.
T.Switch {
    id: control
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    implicitWidth: Math.max(implicitContentWidth + implicitIndicatorWidth + spacing, 0)
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
    topPadding: ZorvaMetrics.spacingXS
    bottomPadding: ZorvaMetrics.spacingXS
    spacing: ZorvaMetrics.spacingL

    Keys.onReturnPressed: (event) => { event.accepted = true; control.toggle(); control.toggled() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.toggle(); control.toggled() }

    contentItem: ZorvaText {
        text: control.text
        style: ZorvaFont.subheadline
        color: ZorvaColor.textPrimary
        verticalAlignment: Text.AlignVCenter
        rightPadding: control.indicator.width + control.spacing
        wrapMode: Text.Wrap
    }
    indicator: Rectangle {
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
        implicitWidth: 34
        implicitHeight: 20
        radius: height / 2
        color: control.checked ? ZorvaColor.systemBlue : ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.4)
        Behavior on color { ColorAnimation { duration: 120 } }
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: ZorvaColor.brightFill
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        FocusRing { control: parent; shown: control.visualFocus; cornerRadius: ZorvaMetrics.radiusML }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
