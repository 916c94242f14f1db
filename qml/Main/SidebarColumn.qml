import QtQuick
import Zorva.Ui
import Zorva.Main

// The sidebar column of the main window (200–340 wide, 260 by default). Its
// content is the sidebar's own view, given the window's controller; until the
// sidebar exists the column stays empty.
Rectangle {
    id: root
    required property MainWindowController controller
    property Component content: null

    color: ZorvaColor.secondarySurface
    implicitWidth: 260

    Loader {
        id: loader
        objectName: "sidebarContent"
        anchors.fill: parent
        sourceComponent: root.content
        readonly property MainWindowController controller: root.controller
    }

    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: ZorvaColor.subtleBorder
    }
}
