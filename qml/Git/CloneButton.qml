import QtQuick
import Zorva.Ui

// "Клонировать": black on white while the form is ready, muted otherwise.
// It does not respond while a clone runs, though it keeps the ready look.
PlainButton {
    id: button
    property bool ready: false
    property bool busy: false
    enabled: ready && !busy
    focusPolicy: Qt.StrongFocus
    leftPadding: ZorvaMetrics.spacingXL
    rightPadding: ZorvaMetrics.spacingXL
    topPadding: ZorvaMetrics.spacingM
    bottomPadding: ZorvaMetrics.spacingM
    Accessible.name: "Клонировать"
    contentItem: Row {
        spacing: 5
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            systemName: "arrow.down.circle"
            size: ZorvaMetrics.iconS
            color: button.ready ? ZorvaColor.textOnBrightFill : ZorvaColor.textTertiary
        }
        ZorvaText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Клонировать"
            style: ZorvaFont.subheadline
            color: button.ready ? ZorvaColor.textOnBrightFill : ZorvaColor.textTertiary
        }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusM
        color: button.ready ? ZorvaColor.brightFill : ZorvaColor.surface
        border.width: button.ready ? 0.5 : 0
        border.color: ZorvaColor.withOpacity(ZorvaColor.textTertiary, 0.4)
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }
}
