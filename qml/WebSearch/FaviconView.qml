import QtQuick
import Zorva.Ui

// A site's icon, with the globe while it loads, after a failure and when
// there is no address to load.
Item {
    id: root
    property url source
    property real size: 14
    property color globeColor: ZorvaColor.textTertiary
    readonly property bool loaded: image.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    Image {
        id: image
        objectName: "favicon"
        anchors.fill: parent
        source: root.source
        sourceSize: Qt.size(32, 32)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: root.loaded
    }
    SymbolIcon {
        anchors.centerIn: parent
        visible: !root.loaded
        systemName: "globe"
        pixelSize: 12
        color: root.globeColor
    }
}
