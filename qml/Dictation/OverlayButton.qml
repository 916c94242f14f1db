import QtQuick
import QtQuick.Window
import Zorva.Ui

// A round button of the overlay: its drawing goes inside. The overlay never
// takes the focus, so it is worked with the mouse only.
Rectangle {
    id: root
    property real diameter: 32
    // The overlay is dark in either appearance, so its buttons are light on it.
    property color fill: ZorvaColor.onDark(0.16)
    property string tooltip: ""
    property bool hoverFeedback: true
    property real hoveredOpacity: 0.9
    signal clicked()

    implicitWidth: diameter
    implicitHeight: diameter
    radius: diameter / 2
    color: fill
    opacity: hoverFeedback && hover.hovered ? hoveredOpacity : 1
    scale: hoverFeedback && hover.hovered ? 1.08 : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

    HoverHandler {
        id: hover
        onHoveredChanged: if (!hovered) root.tipShown = false
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler { onTapped: root.clicked() }

    // The tooltip is a drawing only, with no input of its own: the overlay is
    // too small to keep it off its buttons, and a click where it lies must
    // still reach the button below.
    property bool tipShown: false
    Timer {
        interval: 600
        running: root.tooltip !== "" && hover.hovered
        onTriggered: {
            root.placeTip()
            root.tipShown = true
        }
    }
    // Beside the button, towards the middle of the window.
    function placeTip() {
        const area = tip.parent
        if (!area) return
        const at = root.mapToItem(area, 0, 0)
        const towardsRight = at.x + root.width / 2 < area.width / 2
        const x = towardsRight ? at.x + root.width + 6 : at.x - tip.width - 6
        tip.x = Math.max(0, Math.min(x, area.width - tip.width))
        tip.y = Math.max(0, Math.min(at.y + (root.height - tip.height) / 2, area.height - tip.height))
    }
    Rectangle {
        id: tip
        objectName: "overlayTooltip"
        parent: root.Window.contentItem
        visible: root.tipShown
        z: 1000
        width: tipText.implicitWidth + 12
        height: tipText.implicitHeight + 6
        radius: ZorvaMetrics.radiusS
        color: ZorvaColor.overlayTooltip
        border.width: 0.5
        border.color: ZorvaColor.onDark(0.15)
        Text {
            id: tipText
            anchors.centerIn: parent
            text: root.tooltip
            textFormat: Text.PlainText
            color: ZorvaColor.onFill
            font.pixelSize: ZorvaFont.caption2.pixelSize
        }
    }
}
