import QtQuick
import Zorva.Ui

// The viewer's round close button.
Item {
    id: root
    signal clicked()
    readonly property bool hovered: hover.hovered
    implicitWidth: 28
    implicitHeight: 28
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: "Закрыть"

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.hovered ? ZorvaColor.onDark(0.3) : ZorvaColor.overlay
        border.width: root.activeFocus ? 2 : 0
        border.color: ZorvaColor.onDark(0.8)
    }
    AppIcon {
        anchors.centerIn: parent
        systemName: "xmark"
        size: ZorvaMetrics.iconS
        color: ZorvaColor.onDark(root.hovered ? 1.0 : 0.7)
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.clicked() }
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()
}
