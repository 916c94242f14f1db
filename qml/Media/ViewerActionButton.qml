import QtQuick
import Zorva.Ui

// One button of the viewer's action bar: an icon and a label, light on the
// dark bar, highlighted under the pointer; dimmed and inert when disabled.
Item {
    id: root
    property string icon
    property string label
    property bool disabled: false
    signal clicked()

    readonly property bool hovered: hover.hovered
    implicitWidth: Math.max(80, row.implicitWidth) + 24
    implicitHeight: Math.max(14, row.implicitHeight) + 14
    // Out of the Tab chain while disabled; one that holds the keyboard as it
    // becomes disabled («Сохранить» while the file chosen is written) keeps
    // it until the keyboard moves on, as Qt takes no focused item out of the chain.
    activeFocusOnTab: !disabled || activeFocus
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: ZorvaMetrics.radiusS
        color: !root.disabled && root.hovered ? ZorvaColor.onDark(0.15) : "transparent"
        border.width: root.activeFocus ? 2 : 0
        border.color: ZorvaColor.onDark(0.7)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: ZorvaMetrics.spacingS
        opacity: root.disabled ? 0.4 : (root.hovered ? 1.0 : 0.8)
        AppIcon { systemName: root.icon; size: ZorvaMetrics.iconM; color: ZorvaColor.onFill; anchors.verticalCenter: parent.verticalCenter }
        ZorvaText {
            text: root.label
            style: ZorvaFont.caption1
            weight: Font.Medium
            color: ZorvaColor.onFill
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    HoverHandler { id: hover; cursorShape: root.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor }
    TapHandler { enabled: !root.disabled; onTapped: root.clicked() }
    Keys.onReturnPressed: if (!disabled) clicked()
    Keys.onSpacePressed: if (!disabled) clicked()
}
