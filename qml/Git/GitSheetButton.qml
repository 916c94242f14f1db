import QtQuick
import QtQuick.Layouts
import Zorva.Ui

// The sign-in sheet's white button: black text (and an optional symbol) on a
// white rounded rectangle, the same in light and dark.
PlainButton {
    id: button
    property string label
    property string symbol
    focusPolicy: Qt.StrongFocus
    topPadding: ZorvaMetrics.spacingM
    bottomPadding: ZorvaMetrics.spacingM
    Accessible.name: label
    contentItem: RowLayout {
        spacing: ZorvaMetrics.spacingS
        Item { Layout.fillWidth: true; implicitHeight: 1 }
        AppIcon { visible: button.symbol.length > 0; systemName: button.symbol; size: 13; color: ZorvaColor.textOnBrightFill }
        ZorvaText { text: button.label; style: ZorvaFont.subheadline; color: ZorvaColor.textOnBrightFill }
        Item { Layout.fillWidth: true; implicitHeight: 1 }
    }
    background: Rectangle {
        radius: ZorvaMetrics.radiusM
        color: button.hovered ? ZorvaColor.brightFillHovered : ZorvaColor.brightFill
        border.width: 0.5
        border.color: ZorvaColor.subtleBorder
    }
    FocusRing { cornerRadius: ZorvaMetrics.radiusM }
}
