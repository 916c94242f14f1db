import QtQuick
import Zorva.Ui
import Zorva.Main

// The line between the content and the agent panel, with an 8-wide handle
// over it: dragging it left widens the panel, right narrows it (300–600).
Item {
    id: root
    required property MainWindowController controller
    implicitWidth: 1

    Rectangle {
        anchors.fill: parent
        color: ZorvaColor.withOpacity(ZorvaColor.subtleBorder, 0.5)
    }

    Item {
        objectName: "agentPanelResizeHandle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 8
        z: 5

        property real widthAtStart: 0
        HoverHandler { cursorShape: Qt.SizeHorCursor }
        DragHandler {
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            dragThreshold: 1
            cursorShape: Qt.SizeHorCursor
            onActiveChanged: if (active) parent.widthAtStart = root.controller.agentPanelWidth
            onTranslationChanged: if (active) root.controller.dragAgentPanel(parent.widthAtStart, translation.x)
        }
    }
}
