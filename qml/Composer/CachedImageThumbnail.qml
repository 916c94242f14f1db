import QtQuick
import QtQuick.Controls.Basic
import Zorva.Ui
import Zorva.Media

// A 60 × 60 thumbnail of the image at `url`, through the chat's image store
// (a memory hit shows at once); a spinner while it loads, a "photo" tile
// when it cannot be had.
Item {
    id: root
    property url url
    implicitWidth: 60
    implicitHeight: 60
    width: 60
    height: 60

    CachedImage {
        id: source
        url: root.url
        // The image being edited may be the user's own pasted picture.
        allowLocalFile: true
        Component.onCompleted: if (String(root.url).length > 0) load()
        onUrlChanged: if (String(root.url).length > 0) load()
    }

    MediaImage {
        anchors.fill: parent
        visible: source.hasImage
        // A QImage, a type Qt 6.4's qmllint does not know.
        image: source.image // qmllint disable type
        fill: true
        radius: ZorvaMetrics.radiusM
    }
    Rectangle {
        anchors.fill: parent
        visible: !source.hasImage
        radius: ZorvaMetrics.radiusM
        color: ZorvaColor.secondarySurface
        AppIcon {
            anchors.centerIn: parent
            visible: source.failed
            systemName: "photo"
            size: ZorvaMetrics.iconXL
            color: ZorvaColor.textSecondary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: !source.failed
            running: visible
            scale: 0.6
        }
    }
}
