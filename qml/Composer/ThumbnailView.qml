import QtQuick
import Zorva.Ui
import Zorva.Media

// A thumbnail of the user's own image file, filled and cut to rounded
// corners; the grey "photo" tile while there is none (no link, unreadable,
// not an image). The file is read off the UI thread; a new link keeps the
// earlier picture until the new one is there. The user of it sets the size.
Item {
    id: root
    property url localURL
    property real radius: ZorvaMetrics.radiusML
    readonly property bool hasImage: source.hasImage

    CachedImage {
        id: source
        url: root.localURL
        allowLocalFile: true
        Component.onCompleted: if (String(root.localURL).length > 0) load()
        onUrlChanged: if (String(root.localURL).length > 0) load()
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: ZorvaColor.secondarySurface
        visible: !root.hasImage
        AppIcon { anchors.centerIn: parent; systemName: "photo"; size: ZorvaMetrics.iconXL; color: ZorvaColor.textTertiary }
    }
    MediaImage {
        objectName: "thumbnailImage"
        anchors.fill: parent
        visible: root.hasImage
        // A QImage, a type Qt 6.4's qmllint does not know.
        image: source.image // qmllint disable type
        fill: true
        radius: root.radius
    }
}
