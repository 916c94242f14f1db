import QtQuick
import Zorva.Ui
import Zorva.Media

// A site's icon, with the globe while it loads, after a failure and when
// there is no address to load. Loaded through the small store of web-search
// pictures and drawn so that it can take the small rounded corners an item's
// own clip cannot give.
Item {
    id: root
    property url source
    property real size: 14
    property real cornerRadius: 0
    property color globeColor: ZorvaColor.textTertiary
    readonly property bool loaded: loader.hasImage

    implicitWidth: size
    implicitHeight: size

    CachedImage {
        id: loader
        url: root.source
        store: CachedImage.Web
        Component.onCompleted: load()
    }
    MediaImage {
        objectName: "favicon"
        anchors.fill: parent
        // A QImage, a type Qt 6.4's qmllint does not know.
        image: loader.image // qmllint disable type
        radius: root.cornerRadius
        visible: root.loaded
    }
    SymbolIcon {
        anchors.centerIn: parent
        visible: !root.loaded
        systemName: "globe"
        pixelSize: ZorvaMetrics.iconS
        color: root.globeColor
    }
}
